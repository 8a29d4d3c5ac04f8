/*
 * Builds the sun light's and the sky texture's parameter-block descriptors, each a function-local
 * static constructed on its first call from a p_end-terminated list of parameter declarations.
 * Every UI control in a declaration takes its id from the library's shared counter through
 * takeControlId(), so the ids depend on which descriptor is built first. library_classes.cpp
 * builds the sun's first and the sky's second. Right after the sun's descriptor one more id is
 * taken for the Exclude button, which sunExcludeButtonId() reports. In the sky block the
 * manual_sun_node checkbox lists eleven parameters to enable, and several of those start disabled.
 */
#include "sky/param_blocks.h"

#include "plugin/control_ids.h"
#include "sky/class_descs.h"
#include "sky/param_ids.h"
#include "sky/resource.h"

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list,
// which would read an integer in a float's place wrongly. A braced list evaluates left to right, so the control ids
// follow the declaration order.

namespace {
// Stays 0 until the first call of sunParamBlockDesc() takes the Exclude button's id.
int excludeButtonId = 0;
}  // namespace

// The static is built once, so the takeControlId() calls in its list run only on the first call.
// Checkboxes and list boxes take one id each and spinners take two, so the sun takes 22 ids: 5
// checkboxes, 8 spinners and 1 list box. sun_converted, sun_water_vapour and sun_lighting_units
// have no control and take none.
ParamBlockDesc2& sunParamBlockDesc() {
  // Each ranged parameter gives its default before its range, and both must fit the parameter's
  // type. For example, turbidity defaults to 3.0 within 2.0 to 20.0, and shadow_subdivs is an int
  // from 1 to 1000. Turbidity and ozone spinners step by 0.1, while the others autoscale.
  static ParamBlockDesc2 desc{
    0, "KeloSun parameters", 0, &keloSunClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // the block is reference 0
    0, 0, 0, 0, nullptr,
    sun_converted, "", TYPE_BOOL, P_INVISIBLE, 0,
      p_default, 0,
      p_end,
    sun_enabled, "enabled", TYPE_BOOL, P_ANIMATABLE, 0,
      p_default, 1,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_end,
    sun_invisible, "invisible", TYPE_BOOL, P_ANIMATABLE, 0,
      p_default, 0,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_end,
    sun_affect_diffuse, "affect_diffuse", TYPE_BOOL, 0, 0,
      p_default, 1,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_end,
    sun_affect_specular, "affect_specular", TYPE_BOOL, 0, IDS_AFFECT_SPECULAR,
      p_default, 1,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_end,
    sun_cast_atmospheric_shadows, "cast_atmospheric_shadows", TYPE_BOOL, 0, 0,
      p_default, 1,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_end,
    sun_turbidity, "turbidity", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 3.0f, p_range, 2.0f, 20.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    sun_ozone, "ozone", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.35f, p_range, 0.0f, 1.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    sun_water_vapour, "water_vapour", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 2.0f, p_range, 0.0f, 100.0f,
      p_end,
    sun_intensity_multiplier, "intensity_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    sun_lighting_units, "lighting units", TYPE_BOOL, 0, 0,
      p_default, 1,
      p_end,
    sun_size_multiplier, "size_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    sun_shadow_subdivs, "shadow_subdivs", TYPE_INT, P_ANIMATABLE, 0,
      p_default, 3, p_range, 1, 1000,
      p_ui, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    sun_shadow_bias, "shadow_bias", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.2f, p_range, -1e9f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    sun_photon_emit_radius, "photon_emit_radius", TYPE_WORLD, P_ANIMATABLE, 0,
      p_default, 50.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    sun_sky_model, "sky_model", TYPE_INT, 0, 0,
      p_default, 0,
      p_ui, TYPE_INTLISTBOX, takeControlId(), 3, IDS_PREETHAM, IDS_CIE_CLEAR, IDS_CIE_OVERCAST,
      p_end,
    sun_indirect_horiz_illum, "indirect_horiz_illum", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 25000.0f, p_range, 0.0f, 50000.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    p_end};
  // This runs after the static above is built, so on the first call the button's id comes after
  // all 22 sun ids. The check stops later calls from drawing further ids from the counter.
  if (excludeButtonId == 0)
    excludeButtonId = takeControlId();
  // The static lives until the library unloads, so callers may keep the reference.
  return desc;
}

// Returns 0 if called before sunParamBlockDesc() has run.
int sunExcludeButtonId() { return excludeButtonId; }

// When built after the sun, its ids continue past the Exclude button. It takes 14 ids: 3
// checkbox-like controls (the two checkboxes and the pick button), 5 spinners and 1 list box.
ParamBlockDesc2& skyParamBlockDesc() {
  // The count after p_enable_ctrls must equal the number of parameter ids that follow it, here 11,
  // or the variable argument list is misread. The sun node, turbidity, ozone, intensity, size and
  // invisible controls start disabled, which matches manual_sun_node's default of 0.
  static ParamBlockDesc2 desc{
    0, "KeloSky parameters", IDS_SKY_PARAMETERS, &keloSkyClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // the block is reference 0
    0, 0, 0, 0, nullptr,
    sky_manual_sun_node, "manual_sun_node", TYPE_BOOL, 0, IDS_SPECIFY_SUN_NODE,
      p_default, 0,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_enable_ctrls, 11, sky_sun_node, sky_sun_turbidity, sky_sun_ozone, sky_sun_intensity_multiplier,
        sky_sun_size_multiplier, sky_sun_water, sky_sun_invisible, sky_legacy_model, sky_unnamed_switch,
        sky_sky_model, sky_indirect_horiz_illum,
      p_end,
    sky_sun_node, "sun_node", TYPE_INODE, 0, IDS_SUN_LIGHT,
      p_ui, TYPE_PICKNODEBUTTON, takeControlId(),
      p_enabled, FALSE,
      p_end,
    sky_legacy_model, "", TYPE_BOOL, P_INVISIBLE, IDS_LEGACY_MODEL,
      p_default, 0,
      p_end,
    sky_sun_turbidity, "sun_turbidity", TYPE_FLOAT, P_ANIMATABLE, IDS_SUN_TURBIDITY,
      p_default, 3.0f, p_range, 2.0f, 20.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_enabled, FALSE,
      p_end,
    sky_sun_ozone, "sun_ozone", TYPE_FLOAT, P_ANIMATABLE, IDS_SUN_OZONE,
      p_default, 0.35f, p_range, 0.0f, 1.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_enabled, FALSE,
      p_end,
    sky_sun_water, "sun_water", TYPE_FLOAT, P_ANIMATABLE, IDS_SUN_WATER,
      p_default, 2.0f, p_range, 0.0f, 100.0f,
      p_end,
    sky_sun_intensity_multiplier, "sun_intensity_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_enabled, FALSE,
      p_end,
    sky_unnamed_switch, "", TYPE_BOOL, 0, 0,
      p_default, 1,
      p_end,
    sky_sun_size_multiplier, "sun_size_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1e9f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_enabled, FALSE,
      p_end,
    sky_sun_invisible, "sun_invisible", TYPE_BOOL, P_ANIMATABLE, 0,
      p_default, 0,
      p_ui, TYPE_SINGLECHECKBOX, takeControlId(),
      p_enabled, FALSE,
      p_end,
    sky_sky_model, "sky_model", TYPE_INT, 0, 0,
      p_default, 0,
      p_ui, TYPE_INTLISTBOX, takeControlId(), 3, IDS_PREETHAM, IDS_CIE_CLEAR, IDS_CIE_OVERCAST,
      p_end,
    sky_indirect_horiz_illum, "indirect_horiz_illum", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 25000.0f, p_range, 0.0f, 50000.0f,
      p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), SPIN_AUTOSCALE,
      p_end,
    p_end};
  // Same lifetime as the sun's descriptor: the static outlives every caller.
  return desc;
}
