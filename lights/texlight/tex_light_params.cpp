#include "lights/texlight/tex_light_params.h"

#include "lights/texlight/kelo_tex_light.h"
#include "lights/texlight/param_ids.h"
#include "lights/texlight/resource.h"
#include "plugin/control_ids.h"

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list.
ParamBlockDesc2& texLightParamBlockDesc() {
  static const Color kDarkGrey(0.1f, 0.1f, 0.1f);
  // A braced list evaluates left to right, so the control ids follow the declaration order.
  static ParamBlockDesc2 desc{
    0, "KeloAmbientLight parameters", 0, &texLightClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // the block is reference 0
    0, 0, 0, 0, nullptr,  // the roll-out is generated
    pb_enabled, "enabled", TYPE_BOOL, P_ANIMATABLE, 0,
      p_default, TRUE,
      p_ui, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    pb_mode, "mode", TYPE_INT, 0, 0,
      p_default, int(kModeDirectAndGI), p_range, 0, 2,
      p_ui, TYPE_INTLISTBOX, takeControlId(), 3, IDS_MODE_DIRECT_GI, IDS_MODE_DIRECT, IDS_MODE_GI,
      p_end,
    pb_gi_min_distance, "gi_min_distance", TYPE_WORLD, 0, 0,
      p_default, 0.0f, p_range, 0.0f, 1e18f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    pb_color, "color", TYPE_RGBA, 0, 0,
      p_default, &kDarkGrey,
      p_ui, TYPE_COLORSWATCH, takeControlId(),
      p_end,
    pb_intensity, "intensity", TYPE_FLOAT, 0, 0,
      p_default, 1.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    pb_light_map, "light_map", TYPE_TEXMAP, 0, 0,
      p_subtexno, 1,
      p_ui, TYPE_TEXMAPBUTTON, takeControlId(),
      p_end,
    pb_light_map_on, "light_map_on", TYPE_BOOL, 0, 0,
      p_default, TRUE,
      p_ui, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    pb_light_map_multiplier, "light_map_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 100.0f, p_range, 0.0f, 100.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 1.0f,
      p_end,
    pb_compensate_exposure, "compensate_exposure", TYPE_BOOL, 0, 0,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    p_end};
  return desc;
}
