// Controllers: what gives an animatable value its value at a time. A parameter block reads a parameter through
// the controller assigned to it; a controller that changes tells its dependents (the block among them).
#pragma once

#include "host/reference.h"

class INode;

// Super class ids of controllers of a float value and of a node's transform.
#define CTRL_FLOAT_CLASS_ID 0x00009003
#define CTRL_MATRIX3_CLASS_ID 0x00009008

// How a value passed to a controller is meant: the value itself, or an offset to add to it.
enum GetSetMethod { CTRL_ABSOLUTE, CTRL_RELATIVE };

class Control : public ReferenceTarget {
 public:
  // The value at t written through `value` (a float* for a float controller); `valid` narrowed to how long it
  // holds. CTRL_RELATIVE adds the controller's value to the one `value` points at.
  virtual void GetValue(TimeValue t, void* value, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) = 0;
  // Makes the value at t the one `value` points at (or adds it, for CTRL_RELATIVE).
  virtual void SetValue(TimeValue t, void* value, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) = 0;
  // Takes over what another controller of the same kind gives at the current time; nothing by default.
  virtual void Copy(Control* /*from*/) {}
  // The node a look-at controller aims at; other controllers have none and refuse one (FALSE).
  virtual BOOL SetTarget(INode* /*target*/) { return FALSE; }
  virtual INode* GetTarget() { return nullptr; }
};

// Transform controllers (value: a Matrix3, the node's transform). The default one holds a transform. The look-at
// one holds a position and aims the node's -z axis at its target's position, with its x axis level (in the world's
// xy plane); without a target it keeps the orientation it copied.
Control* NewDefaultMatrix3Controller();
Control* CreateLookatControl();
