/*
 * Implements the sun light: it reads its settings from its node's transform, its target and its
 * parameter block, feeds them to the sun-sky model, and turns the model's sun radiance into a
 * directional light state for the host. The block description is registered through
 * initPBlockDescOnce and its counter, and each new block, clones included, gets an alias for an
 * older script spelling. Switches are read through boolParam, which gives 0 without a block.
 * Post-load conversion follows the up-to-date flag, the roll-out's illuminance control follows the
 * sky model, and the overshoot call offers a sky environment.
 */
#include "sky/kelo_sun.h"

#include <cmath>

#include "lightbase/find_referencing_node.h"
#include "lightbase/light_create_callback.h"
#include "plugin/module.h"
#include "plugin/param_block_registration.h"
#include "sky/class_descs.h"
#include "sky/kelo_sky.h"
#include "sky/param_blocks.h"
#include "sky/param_ids.h"
#include "sky/renderer_settings.h"
#include "sky/sun_light_desc.h"

namespace {

// The registration counter handed to initPBlockDescOnce for the sun's block description.
int sunBlockRegistered = 0;

KUtils::Vector toVector(const Point3& p) { return KUtils::Vector(p.x, p.y, p.z); }

}  // namespace

KeloSun::KeloSun() : KeloLight(&keloSunClassDesc) {
  // A new sun is up to date; proc converts only a sun whose flag is 0 by the time the post-load
  // callbacks run.
  upToDate = 1;
  initPBlockDescOnce(sunParamBlockDesc(), sunBlockRegistered);
  keloSunClassDesc.MakeAutoParamBlocks(this);
  // Scripts of old spelt the switch so.
  if (pblock)
    pblock->DefineParamAlias("affect_specualr", sun_affect_specular);
}

KeloSun::~KeloSun() = default;

Class_ID KeloSun::ClassID() { return kKeloSunClassID; }

RefTargetHandle KeloSun::Clone(RemapDir& remap) {
  auto* copy = new KeloSun();
  // The alias is defined again on the block the copy holds once cloneInto has run.
  cloneInto(copy, remap);
  if (copy->pblock)
    copy->pblock->DefineParamAlias("affect_specualr", sun_affect_specular);
  return copy;
}

void KeloSun::BeginEditParams(IObjParam* ip, ULONG, Animatable*) {
  openRollout(ip, hInstance, "KeloSun Parameters", sunExcludeButtonId());
}

void KeloSun::initRollout(IParamMap2* map) {
  // The horizontal illuminance control is enabled for every sky model but Preetham.
  map->Enable(sun_indirect_horiz_illum, pblock->GetInt(sun_sky_model) != skyPreetham ? TRUE : FALSE);
}

CreateMouseCallBack* KeloSun::GetCreateMouseCallBack() { return &KUtils::lightCreateMouseCallback(this); }

// Returns 0 when there is no block; the scratch interval keeps a switch's validity out of the
// caller's interval.
int KeloSun::boolParam(ParamID id, TimeValue t) {
  int value = 0;
  Interval scratch = FOREVER;
  if (pblock)
    pblock->GetValue(id, t, value, scratch);
  return value;
}

bool KeloSun::isEnabled(TimeValue t) { return boolParam(sun_enabled, t) != 0; }

void KeloSun::readSunParams(INode* node, TimeValue t, KUtils::SunParams& p, Interval& valid) {
  p = KUtils::SunParams();
  if (!node || !pblock)
    return;
  const Matrix3 tm = node->GetNodeTM(t, &valid);
  // VectorTransform leaves out the translation, giving the node's z axis in world space with its
  // scale: a node scaled by 2 gives length 2, divided out below.
  const KUtils::Vector z = toVector(tm.VectorTransform(Point3(0.0f, 0.0f, 1.0f)));
  const float length = std::sqrt(dot(z, z));
  // A node scaled to nothing has no direction: the sun stands at the zenith.
  p.sunDirection = length > 0.0f && std::isfinite(length) ? z / length : KUtils::Vector(0.0f, 0.0f, 1.0f);
  // The position is the node's translation.
  p.sunPosition = toVector(tm.GetTrans());
  pblock->GetValue(sun_shadow_subdivs, t, p.shadowSubdivs, valid);
  pblock->GetValue(sun_shadow_bias, t, p.shadowBias, valid);
  pblock->GetValue(sun_photon_emit_radius, t, p.photonEmitRadius, valid);
  pblock->GetValue(sun_turbidity, t, p.turbidity, valid);
  pblock->GetValue(sun_ozone, t, p.ozone, valid);
  pblock->GetValue(sun_water_vapour, t, p.waterVapour, valid);
  pblock->GetValue(sun_intensity_multiplier, t, p.intensityMultiplier, valid);
  pblock->GetValue(sun_size_multiplier, t, p.sizeMultiplier, valid);
  pblock->GetValue(sun_invisible, t, p.invisible, valid);
  pblock->GetValue(sun_sky_model, t, p.skyModel, valid);
  pblock->GetValue(sun_indirect_horiz_illum, t, p.horizontalIlluminance, valid);
  pblock->GetValue(sun_affect_diffuse, t, p.affectDiffuse, valid);
  pblock->GetValue(sun_affect_specular, t, p.affectSpecular, valid);
  // Adds the renderer's switches, such as physicalUnits, which is 1 when no renderer is set.
  KUtils::readRendererSwitches(p);
  p.targetDistance = 0.0f;
  if (INode* target = node->GetTarget())
    p.targetDistance = (target->GetNodeTM(t, &valid).GetTrans() - tm.GetTrans()).Length();
}

RefResult KeloSun::EvalLightState(TimeValue t, Interval& valid, LightState* ls) {
  // The settings come from the node that references this sun, and the model is updated from them
  // on every call.
  readSunParams(KUtils::findReferencingNode(this), t, settings_, valid);
  KUtils::updateSunSky(model_, settings_);
  const KUtils::Color radiance = model_->sunRadiance;
  // Dividing by the mean keeps the hue and sets the mean to 1: radiance (2, 1, 0.5) has mean
  // 1.1667 and becomes about (1.714, 0.857, 0.429).
  const float mean = (radiance.r + radiance.g + radiance.b) / 3.0f;
  // Below the horizon, at multiplier 0 or for a sun too small to have a colour the mean is 0: black.
  const KUtils::Color normalised = std::isfinite(mean) && mean > 0.0f ? radiance / mean : KUtils::Color(0.0f);
  const BOOL on = isEnabled(t) ? TRUE : FALSE;
  ls->type = DIRECT_LGT;
  ls->tm = Matrix3();
  ls->on = on;
  ls->color = on ? Color(normalised.r, normalised.g, normalised.b) : Color(0.0f, 0.0f, 0.0f);
  ls->intens = 1.0f;
  // Very large hot and fall sizes with overshoot on leave no edge to the directional light.
  ls->hotsize = ls->fallsize = 1e6f;
  ls->useNearAtten = 0;
  ls->nearAttenStart = ls->nearAttenEnd = 0.0f;
  ls->useAtten = 0;
  ls->attenStart = 1.0f;
  ls->attenEnd = 1e20f;
  ls->shape = 1;
  ls->overshoot = TRUE;
  ls->shadow = TRUE;
  // These two switches are read at time 0, not at t.
  ls->affectDiffuse = boolParam(sun_affect_diffuse, 0);
  ls->affectSpecular = boolParam(sun_affect_specular, 0);
  ls->ambientOnly = FALSE;
  return REF_SUCCEED;
}

ObjLightDesc* KeloSun::CreateLightDesc(INode* node, BOOL) { return new KeloSunObjLightDesc(node, this); }

// Any nonzero value is stored as 1.
void KeloSun::SetUseLight(int onOff) {
  if (pblock)
    pblock->SetValue(sun_enabled, 0, onOff ? 1 : 0);
}
BOOL KeloSun::GetUseLight() { return boolParam(sun_enabled, 0); }

void KeloSun::SetRayBias(float bias) {
  if (pblock)
    pblock->SetValue(sun_shadow_bias, 0, bias);
}
float KeloSun::GetRayBias() { return pblock ? pblock->GetFloat(sun_shadow_bias) : 0.0f; }

void KeloSun::SetAffectDiffuse(BOOL onOff) {
  if (pblock)
    pblock->SetValue(sun_affect_diffuse, 0, onOff ? 1 : 0);
}
BOOL KeloSun::GetAffectDiffuse() { return boolParam(sun_affect_diffuse, 0); }

void KeloSun::SetAffectSpecular(BOOL onOff) {
  if (pblock)
    pblock->SetValue(sun_affect_specular, 0, onOff ? 1 : 0);
}
BOOL KeloSun::GetAffectSpecular() { return boolParam(sun_affect_specular, 0); }

// The argument is ignored: every call asks again.
void KeloSun::SetOvershoot(int) { KUtils::askAddSkyEnvironment(); }

void KeloSun::proc(ILoad*) {
  // Nothing to do for a sun already up to date or without a block.
  if (upToDate || !pblock)
    return;
  // The flag is set before the values change, so a later callback does not convert again.
  upToDate = 1;
  pblock->SetValue(sun_converted, 0, 1);
  pblock->SetValue(sun_lighting_units, 0, 0);
}

RefResult KeloSun::notifyLight(const Interval&, RefTargetHandle target, PartID&, RefMessage message) {
  // Only changes to this sun's own block are passed to the roll-out.
  if (message != REFMSG_CHANGE || !pblock || target != pblock)
    return REF_SUCCEED;
  const ParamID changed = pblock->LastNotifyParamID();
  // A script may change the block while no roll-out is open.
  if (IParamMap2* map = pblock->GetMap(0)) {
    map->Invalidate(changed);
    // A new sky model may enable or disable the illuminance control, so its state is evaluated
    // again.
    if (changed == sun_sky_model)
      initRollout(map);
  }
  return REF_SUCCEED;
}

namespace KUtils {

void askAddSkyEnvironment() {
  // On Yes the sky is added; addDefaultSkyEnvironment may ask a second question, and its result is
  // not used here.
  if (MessageBox(GetCOREInterface()->GetMAXHWnd(), "Would you like to automatically add a KeloSky environment map?",
                 "Kelo Sun", MB_YESNO) == IDYES)
    addDefaultSkyEnvironment();
}

}  // namespace KUtils
