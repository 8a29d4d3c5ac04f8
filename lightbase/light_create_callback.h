// The creation callback the host's own creation calls use for the target lights: one click places the light.
#pragma once

#include <hostsdk.h>

namespace KUtils {

class KeloLight;

class LightCreateMouseCallback : public CreateMouseCallBack {
 public:
  void setLight(KeloLight* light) { light_ = light; }
  // Aborts without a light bound; otherwise the light is placed at the snapped point of its first click.
  int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;

 private:
  KeloLight* light_ = nullptr;
};

// The one callback of a library, bound to `light`.
LightCreateMouseCallback& lightCreateMouseCallback(KeloLight* light);

}  // namespace KUtils
