// The texture light's viewport presence: an icon of three circles that keeps its size on screen, its boxes, and
// its creation by clicking.
#pragma once

#include <hostsdk.h>

class KeloTexLight;

// The icon's half size at the node: the view's non-scaling object size x 10 x its world width there / 360.
float texLightIconSize(TimeValue t, INode* node, ViewExp* vpt);
// Three circles of radius size / 2 in the axis planes, 20 segments each.
void drawTexLightIcon(GraphicsWindow* gw, float size);

// Places the light where the mouse snaps; the first point goes on, a later one ends the creation.
class TexLightCreateCallback : public CreateMouseCallBack {
 public:
  void setLight(KeloTexLight* light) { light_ = light; }
  int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;

 private:
  KeloTexLight* light_ = nullptr;
};
