// The sun in the viewports: a disc ten times as large as the sun seen from its target, the arrow along which it
// shines, the line to its target and, while selected, the cylinder its photons leave through.
#include <cmath>

#include "lightbase/light_figure.h"
#include "sky/kelo_sun.h"
#include "sky/param_ids.h"
#include "sky/sun_sky_constants.h"

namespace {

// The photon cylinder's colour; the cylinder is drawn only while the sun is selected.
const Point3 photonCylinderColor(0.5f, 0.8f, 0.5f);
// The disc is drawn with 20 segments and each cylinder circle with 40; the tests count these as
// points.
constexpr int discSegments = 20, cylinderSegments = 40;
// The shortest target distance the photon cylinder is drawn for.
constexpr float minCylinderLength = 1e-6f;

}  // namespace

// Every size derives from the target distance at t, so the disc and arrow scale with it. The test
// expects a sun without a target to draw a disc of no size.
KeloSun::Figure KeloSun::figure(TimeValue t, INode* node) {
  Figure f;
  INode* target = node ? node->GetTarget() : nullptr;
  if (target)
    f.targetDistance = (target->GetObjectTM(t).GetTrans() - node->GetObjectTM(t).GetTrans()).Length();
  if (pblock) {
    const float size = pblock->GetFloat(sun_size_multiplier, 0);
    // With a size of 1 and the target 100 units away this gives 10 x (695000 / 149140000) x 100,
    // about 4.66 units.
    f.discRadius = 10.0f * size * float(KUtils::sunSky::sunRadiusKm / KUtils::sunSky::sunDistanceKm) * f.targetDistance;
    f.photonRadius = pblock->GetFloat(sun_photon_emit_radius, t);
  }
  // Equals -r / sqrt 2, negative like the target line. A disc of 4.66 puts the tip at about -3.30.
  f.arrowTip = -std::sqrt(2.0f * f.discRadius * f.discRadius) / 2.0f;
  f.targetLength = KUtils::targetLineLength(t, node);
  return f;
}

// Used both to draw and to hit test: the hit code is cleared before the first primitive, and the
// result is true only when hit testing and some primitive was hit.
bool KeloSun::drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool hitTest) {
  GraphicsWindow* gw = vpt->getGW();
  const Figure f = figure(t, node);
  const bool enabled = isEnabled(t);
  // Every primitive is given in the node's object space, with the disc in its xy plane.
  gw->setTransform(node->GetObjectTM(t));
  gw->setColor(LINE_COLOR, KUtils::lightFigureColor(node, enabled));
  if (hitTest)
    gw->clearHitCode();
  KUtils::drawCircle(gw, f.discRadius, discSegments, 0.0f);
  const Point3 alongX[2] = {Point3(-f.discRadius, 0.0f, 0.0f), Point3(f.discRadius, 0.0f, 0.0f)};
  const Point3 alongY[2] = {Point3(0.0f, -f.discRadius, 0.0f), Point3(0.0f, f.discRadius, 0.0f)};
  gw->polyline(2, alongX, nullptr, FALSE, nullptr);
  gw->polyline(2, alongY, nullptr, FALSE, nullptr);
  KUtils::drawLightArrow(gw, f.arrowTip);
  KUtils::drawTargetLine(t, node, gw, enabled, hitTest);
  return hitTest && gw->checkHitCode();
}

int KeloSun::Display(TimeValue t, INode* node, ViewExp* vpt, int flags) {
  if (!KeloLight::Display(t, node, vpt, flags))
    return 0;
  const Figure f = figure(t, node);
  // A sun without a target has a distance below the minimum and shows no cylinder.
  if (!node->Selected() || f.targetDistance < minCylinderLength)
    return 1;
  GraphicsWindow* gw = vpt->getGW();
  // The current render limits are saved here and set back once the cylinder is drawn; the test
  // expects them unchanged.
  const DWORD limits = gw->getRndLimits();
  gw->setColor(LINE_COLOR, photonCylinderColor);
  // The cylinder is made of two circles, at the sun and at the target's end, joined by four lines
  // at +x, +y, -x and -y: six draw calls in all.
  KUtils::drawCircle(gw, f.photonRadius, cylinderSegments, 0.0f);
  KUtils::drawCircle(gw, f.photonRadius, cylinderSegments, -f.targetLength);
  const float r = f.photonRadius;
  const Point3 sides[4] = {Point3(r, 0.0f, 0.0f), Point3(0.0f, r, 0.0f), Point3(-r, 0.0f, 0.0f), Point3(0.0f, -r, 0.0f)};
  for (const Point3& side : sides) {
    const Point3 line[2] = {side, side + Point3(0.0f, 0.0f, -f.targetLength)};
    gw->polyline(2, line, nullptr, FALSE, nullptr);
  }
  gw->setRndLimits(limits);
  return 1;
}

// The box holds the disc's square, two corners around the arrow, the target line's end and, while
// selected, the cylinder. For the test's sun this is plus or minus 4.66 in x and y and -100 to 0
// in z.
void KeloSun::GetLocalBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box) {
  const Figure f = figure(t, node);
  const float r = f.discRadius, u = f.arrowTip;
  box.Init();
  box += Point3(-r, -r, 0.0f);
  box += Point3(r, r, 0.0f);
  // u is negative, so these corners lie below the disc plane, spanning z from u to 0.8u and x, y
  // within 0.2|u|.
  box += Point3(-0.2f * u, -0.2f * u, 0.8f * u);
  box += Point3(0.2f * u, 0.2f * u, u);
  box += Point3(0.0f, 0.0f, -f.targetLength);
  if (node && node->Selected()) {
    box += Point3(-f.photonRadius, -f.photonRadius, 0.0f);
    box += Point3(f.photonRadius, f.photonRadius, -f.targetLength);
  }
}
