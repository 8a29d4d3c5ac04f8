/*
 * Hands the host one shared mouse callback, rebound to each camera being created, which places it
 * with one click.
 */
#include "domecamera/create_callback.h"

#include "plugin/one_click_create.h"

int DomeCameraCreateCallback::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
  return placeWithOneClick(vpt, msg, point, m, mat);
}

DomeCameraCreateCallback& domeCameraCreateCallback(KeloDomeCamera* camera) {
  static DomeCameraCreateCallback callback;
  callback.setCamera(camera);
  return callback;
}
