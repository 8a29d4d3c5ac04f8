/*
 * Sizes and draws the texture light's viewport icon, and places the light while it is created with
 * the mouse. texLightIconSize scales the view's world width at the node's position.
 * drawTexLightIcon draws three circles of half that size around the local origin. The create
 * callback moves the creation matrix to the snapped mouse point.
 */
#include "lights/texlight/tex_light_icon.h"

#include "lightbase/ellipse_outline.h"

namespace {

constexpr int kCircleSegments = 20;

}  // namespace

float texLightIconSize(TimeValue t, INode* node, ViewExp* vpt) {
  if (!node || !vpt)
    return 0.0f;
  // Only the node's position enters, so the node's scale never changes the result.
  return vpt->NonScalingObjectSize() * 10.0f * vpt->GetVPWorldWidth(node->GetNodeTM(t).GetTrans()) / 360.0f;
}

void drawTexLightIcon(GraphicsWindow* gw, float size) {
  const float r = 0.5f * size;
  const Point3 origin(0.0f, 0.0f, 0.0f), x(r, 0.0f, 0.0f), y(0.0f, r, 0.0f), z(0.0f, 0.0f, r);
  KUtils::drawEllipse(gw, origin, x, y, kCircleSegments);
  KUtils::drawEllipse(gw, origin, x, z, kCircleSegments);
  KUtils::drawEllipse(gw, origin, y, z, kCircleSegments);
}

int TexLightCreateCallback::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
  // With no light, every message aborts before anything is snapped.
  if (!light_ || !vpt)
    return CREATE_ABORT;
  IPoint2 snapped;
  const Point3 at = vpt->SnapPoint(m, snapped);
  switch (msg) {
    case MOUSE_POINT:
      mat.SetTrans(at);
      return point == 0 ? CREATE_CONTINUE : CREATE_STOP;
    case MOUSE_MOVE:
      mat.SetTrans(at);
      return CREATE_CONTINUE;
    case MOUSE_ABORT:
      return CREATE_ABORT;
    default:
      return CREATE_CONTINUE;
  }
}
