/*
 * Turns a one-click creation's mouse messages into create-callback results, setting only the
 * matrix's translation.
 */
#include "plugin/one_click_create.h"

int placeWithOneClick(ViewExp* vpt, int msg, int point, IPoint2 m, Matrix3& mat) {
  if (!vpt)
    return CREATE_ABORT;
  IPoint2 snapped;
  switch (msg) {
    case MOUSE_FREEMOVE:
      vpt->SnapPreview(m, snapped, nullptr, SNAP_IN_PLANE);
      return CREATE_CONTINUE;
    case MOUSE_POINT:
    case MOUSE_MOVE:
      // Only the first point places the object; other point indices change nothing.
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
