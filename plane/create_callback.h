// Creating an infinite plane with the mouse, and the parameter roll-out's dialog procedure.
#pragma once

#include <hostsdk.h>

class InfinitePlane;

class InfinitePlaneCreateCallBack : public CreateMouseCallBack {
 public:
  void setPlane(InfinitePlane* plane) { plane_ = plane; }
  InfinitePlane* plane() const { return plane_; }
  int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;

 private:
  InfinitePlane* plane_ = nullptr;
};

// The roll-out's dialog procedure: it knows the plane being edited and handles no message.
class InfinitePlaneDlgProc : public ParamMap2UserDlgProc {
 public:
  explicit InfinitePlaneDlgProc(InfinitePlane* plane) : plane_(plane) {}
  void SetThing(ReferenceTarget* plane);
  InfinitePlane* plane() const { return plane_; }
  INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT, WPARAM, LPARAM) override { return 0; }
  void DeleteThis() override { delete this; }

 private:
  InfinitePlane* plane_;
};
