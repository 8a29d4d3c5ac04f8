// The parameter block "KeloDomeCamera Parameters".
#include "domecamera/class_desc.h"
#include "domecamera/kelo_dome_camera.h"
#include "plugin/control_ids.h"

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list,
// which would read an integer in a float's place wrongly.
ParamBlockDesc2& domeCameraParamBlockDesc() {
  // A braced list evaluates left to right, so the control ids follow the declaration order.
  static ParamBlockDesc2 desc{
    0, "KeloDomeCamera Parameters", 0, &domeCameraClassDesc, P_AUTO_CONSTRUCT,
    0,  // the block is reference 0
    pb_flip_x, "flip_x", TYPE_BOOL, P_ANIMATABLE, 0,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    pb_flip_y, "flip_y", TYPE_BOOL, P_ANIMATABLE, 0,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    pb_fov, "fov", TYPE_ANGLE, P_ANIMATABLE, 0,
      p_default, 0.785398f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    p_end};
  return desc;
}
