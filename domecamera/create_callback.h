// Creating a dome camera with the mouse: one click places it on the construction plane.
#pragma once

#include <hostsdk.h>

class KeloDomeCamera;

class DomeCameraCreateCallback : public CreateMouseCallBack {
 public:
  void setCamera(KeloDomeCamera* camera) { camera_ = camera; }
  KeloDomeCamera* camera() const { return camera_; }
  int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;

 private:
  KeloDomeCamera* camera_ = nullptr;
};

// The library's single callback, bound to the camera being created.
DomeCameraCreateCallback& domeCameraCreateCallback(KeloDomeCamera* camera);
