// Controllers: what gives an animatable value its value at a time. A parameter block reads a parameter through
// the controller assigned to it; a controller that changes tells its dependents (the block among them).
#pragma once

#include "host/reference.h"

// Super class id of controllers of a float value.
#define CTRL_FLOAT_CLASS_ID 0x00009003

// How a value passed to a controller is meant: the value itself, or an offset to add to it.
enum GetSetMethod { CTRL_ABSOLUTE, CTRL_RELATIVE };

class Control : public ReferenceTarget {
 public:
  // The value at t written through `value` (a float* for a float controller); `valid` narrowed to how long it
  // holds. CTRL_RELATIVE adds the controller's value to the one `value` points at.
  virtual void GetValue(TimeValue t, void* value, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) = 0;
  // Makes the value at t the one `value` points at (or adds it, for CTRL_RELATIVE).
  virtual void SetValue(TimeValue t, void* value, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) = 0;
};
