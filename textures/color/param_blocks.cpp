/*
 * Builds the colour texture's two parameter-block descriptors. Each is a function-local static, so
 * it is built on the first call and the same object is returned on every later call. The colour
 * block holds five animatable float spinners and an RGBA swatch whose value goes through
 * colorAccessor. The gamma block holds a transient mode list and a transient gamma value, both
 * through gammaAccessor. Each spinner takes two ids from takeControlId and the swatch takes one,
 * so the order of the first calls decides which ids each control gets.
 */
#include "textures/color/param_blocks.h"

#include "plugin/control_ids.h"
#include "textures/color/accessors.h"
#include "textures/color/class_desc.h"
#include "textures/color/param_ids.h"

// Every float of a declaration is written as a float literal. A braced list evaluates left to right, so the
// control ids follow the declaration order.

ParamBlockDesc2& colorParamBlockDesc() {
  // The first call takes eleven control ids: two for each of the five spinners, then one for the
  // swatch. Alpha alone is limited to 0 to 1; the other spinners take any value within ±1e9.
  static ParamBlockDesc2 desc{
    kColorBlock, "KeloColor parameters", 0, &keloColorClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // the block is reference 0
    0, 0, 0, 0, nullptr,
    pb_red, "red", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.5f, p_range, -1e9f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_green, "green", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.5f, p_range, -1e9f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_blue, "blue", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.5f, p_range, -1e9f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_rgb_multiplier, "rgb_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, -1e9f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_alpha, "alpha", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_color, "color", TYPE_RGBA, 0, 0,
      p_ui, TYPE_COLORSWATCH, takeControlId(),
      p_accessor, &colorAccessor,
      p_end,
    p_end};
  return desc;
}

ParamBlockDesc2& gammaParamBlockDesc() {
  // The mode list uses the fixed kGammaListControl rather than the counter. So only the gamma
  // value's spinner takes ids here: two, following the colour block's eleven when called after it.
  // The range 0 to 2 matches the three modes the dialog procedure adds.
  static ParamBlockDesc2 desc{
    kGammaBlock, "Gamma options", 0, &keloColorClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    1,  // the block is reference 1
    0, 0, 0, 0, nullptr,
    pb_gamma_correction, "gamma_correction", TYPE_INT, P_TRANSIENT, 0,
      p_default, 0, p_range, 0, 2,
      p_ui, TYPE_INTLISTBOX, kGammaListControl, 0,
      p_accessor, &gammaAccessor,
      p_end,
    pb_gamma_value, "gamma_value", TYPE_FLOAT, P_TRANSIENT, 0,
      p_default, 2.2f, p_range, 1e-6f, 1e6f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_accessor, &gammaAccessor,
      p_end,
    p_end};
  return desc;
}
