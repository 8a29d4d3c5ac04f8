/*
 * Hands the host one shared creation callback for target lights: it aborts while no light is bound
 * and otherwise places the light with one click.
 */
#include "lightbase/light_create_callback.h"

#include "plugin/one_click_create.h"

namespace KUtils {

int LightCreateMouseCallback::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
  if (!light_)
    return CREATE_ABORT;
  return placeWithOneClick(vpt, msg, point, m, mat);
}

LightCreateMouseCallback& lightCreateMouseCallback(KeloLight* light) {
  static LightCreateMouseCallback callback;
  callback.setLight(light);
  return callback;
}

}  // namespace KUtils
