/*
 * Forwards mouse creation to the shared one-click placement, and binds the roll-out's dialog
 * procedure to the plane it edits.
 */
#include "plane/create_callback.h"

#include "plane/infinite_plane.h"
#include "plugin/one_click_create.h"

int InfinitePlaneCreateCallBack::proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) {
  return placeWithOneClick(vpt, msg, point, m, mat);
}

void InfinitePlaneDlgProc::SetThing(ReferenceTarget* plane) { plane_ = static_cast<InfinitePlane*>(plane); }
