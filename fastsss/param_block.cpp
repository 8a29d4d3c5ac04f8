/*
 * Declares the fast subsurface-scattering material's parameter block once, as a function-local
 * static, and gives every caller that same descriptor. Each row pairs an id from param_ids.h with
 * its script name, type, flags, default and range. Rows with a p_ui part also name the roll-out
 * control that edits them; rows without one are stored and scriptable but get no control. Stored
 * ids come from the enum, not from the row order, and the row order decides only which control ids
 * each row receives.
 */
#include "fastsss/param_block.h"

#include "fastsss/class_desc.h"
#include "fastsss/param_ids.h"
#include "plugin/control_ids.h"

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list.
// A braced list evaluates left to right, so the control ids follow the declaration order.

// A texture slot of a lobe: its map button, on switch and percentage.
#define KELO_LOBE_TEXMAP_ROWS(lobe, subTexNo)                                                    \
  pb_##lobe##_texmap, #lobe "_texmap", TYPE_TEXMAP, 0, 0,                                         \
    p_subtexno, subTexNo,                                                                         \
    p_ui, TYPE_TEXMAPBUTTON, takeControlId(),                                                     \
    p_end,                                                                                        \
  pb_##lobe##_texmap_on, #lobe "_texmap_on", TYPE_BOOL, 0, 0,                                     \
    p_default, TRUE,                                                                              \
    p_ui, TYPE_SINGLECHEKBOX, takeControlId(),                                                    \
    p_end,                                                                                        \
  pb_##lobe##_texmap_multiplier, #lobe "_texmap_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,         \
    p_default, 100.0f, p_range, 0.0f, 100.0f,                                                     \
    p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 1.0f,                   \
    p_end

// The first call builds the descriptor and calls takeControlId() 29 times: twice per spinner and
// once per colour swatch, check box or map button. Later calls return the built descriptor and
// take no more ids.
ParamBlockDesc2& fastSSSParamBlockDesc() {
  // The default colours are passed by address, and being static they live as long as desc does.
  static const Color kShallowColor(0.616f, 0.584f, 0.357f);
  static const Color kDeepColor(0.8f, 0.0f, 0.0f);
  static const Color kBackColor(1.0f, 0.0f, 0.0f);
  // The map rows are sub-texture 0 for bump and 1, 2 and 3 for the shallow, deep and back maps.
  // The algorithm range 0 to 1 covers both FastSSSAlgorithm values, and its default 1 is
  // kFastAlgorithm. The interpolation_samples default of 128 and the prepass_rate default of -1
  // equal the fallbacks SSSLightMap::newIrradianceMap uses when there is no block, so a material
  // without a block builds the same maps as a default one.
  static ParamBlockDesc2 desc{
    0, "SkeletonTexmap parameters", 0, &keloFastSSSClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // the block is reference 0
    0, 0, 0, 0, nullptr,
    pb_prepass_rate, "prepass_rate", TYPE_INT, 0, 0,
      p_default, -1, p_range, -100, 100,
      p_ui, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,
      p_end,
    pb_interpolation_samples, "interpolation_samples", TYPE_INT, 0, 0,
      p_default, 128, p_range, 1, 1000,
      p_ui, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,
      p_end,
    pb_diffuse_roughness, "diffuse_roughness", TYPE_FLOAT, 0, 0,
      p_default, 0.25f, p_range, 0.0f, 0.999f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_shallow_radius, "shallow_radius", TYPE_WORLD, P_ANIMATABLE, 0,
      p_default, 5.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_shallow_color, "shallow_color", TYPE_RGBA, 0, 0,
      p_default, &kShallowColor,
      p_ui, TYPE_COLORSWATCH, takeControlId(),
      p_end,
    pb_deep_radius, "deep_radius", TYPE_WORLD, P_ANIMATABLE, 0,
      p_default, 10.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_deep_color, "deep_color", TYPE_RGBA, 0, 0,
      p_default, &kDeepColor,
      p_ui, TYPE_COLORSWATCH, takeControlId(),
      p_end,
    pb_backscatter_depth, "backscatter_depth", TYPE_WORLD, 0, 0,
      p_default, 0.0f, p_range, 0.0f, 1e6f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), 1.0f,
      p_end,
    pb_back_radius, "back_radius", TYPE_WORLD, P_ANIMATABLE, 0,
      p_default, 10.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_back_color, "back_color", TYPE_RGBA, 0, 0,
      p_default, &kBackColor,
      p_ui, TYPE_COLORSWATCH, takeControlId(),
      p_end,
    pb_color_multiplier, "color_multiplier", TYPE_FLOAT, 0, 0,
      p_default, 1.0f, p_range, 1e-6f, 1e6f,
      p_end,
    // Stored with the scene; nothing reads it.
    pb_deep_filter_multiplier, "deep_filter_multiplier", TYPE_FLOAT, 0, 0,
      p_default, 1.0f, p_range, 1e-6f, 1e6f,
      p_end,
    pb_subdivs, "subdivs", TYPE_INT, P_ANIMATABLE, 0,
      p_default, 8, p_range, 1, 1000000,
      p_end,
    pb_bias, "bias", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.0f, p_range, -1e9f, 1e9f,
      p_end,
    pb_trace_depth, "trace_depth", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1e9f,
      p_end,
    KELO_LOBE_TEXMAP_ROWS(shallow, 1),
    KELO_LOBE_TEXMAP_ROWS(deep, 2),
    KELO_LOBE_TEXMAP_ROWS(back, 3),
    pb_bump, "bump", TYPE_TEXMAP, 0, 0,
      p_subtexno, 0,
      p_end,
    pb_bump_on, "bump_on", TYPE_BOOL, 0, 0,
      p_default, TRUE,
      p_end,
    pb_bump_multiplier, "bump_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 30.0f, p_range, 0.0f, 100.0f,
      p_end,
    pb_algorithm, "algorithm", TYPE_INT, 0, 0,
      p_default, 1, p_range, 0, 1,
      p_end,
    p_end};
  // Every caller gets a reference to the one static descriptor.
  return desc;
}
