#include "sky/renderer_settings.h"

#include <kelorender/renderer_switches.h>

#include <cmath>

namespace KUtils {

namespace {

constexpr float pi = 3.14159265f;
constexpr float defaultPhysicalUnit = 1500.0f;

// A scale of 0, infinity or NaN (a physical unit or exposure of 0) would blacken or poison every colour.
float usableOr(float scale) { return std::isfinite(scale) && scale > 0.0f ? scale : pi / defaultPhysicalUnit; }

}  // namespace

void readRendererSwitches(SunParams& params) {
  params.normalizeToWhite = 0;
  params.physicalUnits = 1;
  Renderer* renderer = GetCOREInterface()->GetCurrentRenderer();
  BaseInterface* found = renderer ? renderer->GetInterface(Interface_ID(KRendererSwitches::idA, KRendererSwitches::idB))
                                  : nullptr;
  if (auto* switches = static_cast<KRendererSwitches*>(found)) {
    params.normalizeToWhite = switches->getNormalizeToWhite() ? 1 : 0;
    params.physicalUnits = switches->getPhysicalUnits() ? 1 : 0;
  }
}

float skyPhotometricScale(TimeValue t) {
  auto* manager = static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  ToneOperator* control = manager ? manager->GetToneOperator() : nullptr;
  const float unit = control ? control->GetPhysicalUnit(t) : defaultPhysicalUnit;
  return usableOr(pi / unit);
}

float sunPhotometricScale(RenderGlobalContext* rgc, TimeValue t) {
  // The physical unit, as for the sky and the IES light: the exposure itself reaches the sun through the exposure
  // control's colour mapper, which divides every pixel by it; dividing the sun by it here as well would make one
  // stop of exposure two stops of sunlight.
  ToneOperator* control = rgc ? rgc->pToneOp : nullptr;
  return usableOr(pi / (control ? control->GetPhysicalUnit(t) : defaultPhysicalUnit));
}

}  // namespace KUtils
