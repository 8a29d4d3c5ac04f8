#include "domecamera/create_callback.h"

int DomeCameraCreateCallback::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
  if (!vpt)
    return CREATE_ABORT;
  IPoint2 snapped;
  switch (msg) {
    case MOUSE_FREEMOVE:
      vpt->SnapPreview(m, snapped, nullptr, SNAP_IN_PLANE);
      return CREATE_CONTINUE;
    case MOUSE_POINT:
    case MOUSE_MOVE:
      if (point != 0)
        return CREATE_CONTINUE;
      mat.SetTrans(vpt->SnapPoint(m, snapped, nullptr, SNAP_IN_PLANE));
      return msg == MOUSE_POINT ? CREATE_STOP : CREATE_CONTINUE;
    case MOUSE_ABORT:
      return CREATE_ABORT;
    default:
      return CREATE_CONTINUE;
  }
}

DomeCameraCreateCallback& domeCameraCreateCallback(KeloDomeCamera* camera) {
  static DomeCameraCreateCallback callback;
  callback.setCamera(camera);
  return callback;
}
