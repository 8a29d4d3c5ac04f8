// A float controller for tests: the value at t is `base + rate * t`, valid at t alone when the rate is not zero.
// Setting a value at t moves the base so that the value at t is the one set, and tells the dependents.
#pragma once

#include "host/control.h"

class LinearFloatControl : public Control {
 public:
  float base = 0.0f, rate = 0.0f;

  SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
  void GetValue(TimeValue t, void* value, Interval& valid, GetSetMethod method) override {
    const float v = base + rate * static_cast<float>(t);
    auto* out = static_cast<float*>(value);
    *out = method == CTRL_RELATIVE ? *out + v : v;
    if (rate != 0.0f) valid &= Interval(t, t);
  }
  void SetValue(TimeValue t, void* value, int, GetSetMethod method) override {
    const float v = *static_cast<float*>(value);
    base = (method == CTRL_RELATIVE ? base + v : v - rate * static_cast<float>(t));
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new LinearFloatControl;
    copy->base = base;
    copy->rate = rate;
    BaseClone(this, copy, remap);
    return copy;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};
