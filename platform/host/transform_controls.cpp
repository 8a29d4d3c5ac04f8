// The host's transform controllers: the default one holding a transform, and the look-at one.
#include "host/control.h"

#include "host/core_interface.h"
#include "host/matrix3.h"
#include "host/node.h"

#include <cmath>

namespace {

class Matrix3Control : public Control {
 public:
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  void GetValue(TimeValue t, void* value, Interval&, GetSetMethod method) override {
    auto* out = static_cast<Matrix3*>(value);
    const Matrix3 own = transform(t);
    // Relative: the value given is the parent's transform, which this one follows.
    *out = method == CTRL_RELATIVE ? own * *out : own;
  }
  void SetValue(TimeValue, void* value, int, GetSetMethod) override {
    set(*static_cast<Matrix3*>(value));
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  void Copy(Control* from) override {
    if (!from || from->SuperClassID() != CTRL_MATRIX3_CLASS_ID)
      return;
    Matrix3 tm;
    Interval valid = FOREVER;
    from->GetValue(GetCOREInterface()->GetTime(), &tm, valid);
    set(tm);
  }

 protected:
  virtual Matrix3 transform(TimeValue t) = 0;
  virtual void set(const Matrix3& tm) = 0;
};

class DefaultMatrix3Control : public Matrix3Control {
 public:
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new DefaultMatrix3Control;
    copy->tm_ = tm_;
    BaseClone(this, copy, remap);
    return copy;
  }

 protected:
  Matrix3 transform(TimeValue) override { return tm_; }
  void set(const Matrix3& tm) override { tm_ = tm; }

 private:
  Matrix3 tm_;
};

// The node's -z axis towards the target, x level: the rows of a transform at `from`.
bool aim(const Point3& from, const Point3& at, Matrix3& tm) {
  const Point3 back = from - at;
  if (!(back.Length() > 0.0f))
    return false;
  const Point3 z = back.Normalize();
  Point3 x = Point3(0.0f, 0.0f, 1.0f) ^ z;
  // Looking straight up or down: any level x will do; the world's x keeps it steady.
  x = x.Length() > 1e-6f ? x.Normalize() : Point3(1.0f, 0.0f, 0.0f);
  tm = Matrix3(x, z ^ x, z, from);
  return true;
}

class LookatControl : public Matrix3Control {
 public:
  BOOL SetTarget(INode* target) override {
    target_ = target;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return TRUE;
  }
  INode* GetTarget() override { return target_; }
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new LookatControl;
    copy->tm_ = tm_;
    copy->target_ = target_;
    BaseClone(this, copy, remap);
    return copy;
  }

 protected:
  Matrix3 transform(TimeValue t) override {
    Matrix3 tm = tm_;
    if (INode* target = GetTarget())
      aim(tm_.GetTrans(), target->GetNodeTM(t).GetTrans(), tm);
    return tm;
  }
  // The position is the controller's; the orientation follows the target.
  void set(const Matrix3& tm) override { tm_ = tm; }

 private:
  Matrix3 tm_;
  INode* target_ = nullptr;  // not owned; a node being deleted unbinds itself
};

}  // namespace

Control* NewDefaultMatrix3Controller() { return new DefaultMatrix3Control; }
Control* CreateLookatControl() { return new LookatControl; }
