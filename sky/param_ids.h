// The parameters of the sky texture's and the sun light's blocks (block 0 of each).
#pragma once

#include <hostsdk.h>

enum KeloSkyParamID : ParamID {
  sky_sun_node = 0,
  sky_sun_turbidity = 1,
  sky_manual_sun_node = 2,
  sky_sun_intensity_multiplier = 3,
  sky_sun_size_multiplier = 4,
  sky_sun_ozone = 5,
  sky_sun_water = 6,
  sky_sun_invisible = 7,
  sky_legacy_model = 8,  // stored with the scene, set by the post-load conversion, read by nothing
  sky_unnamed_switch = 9,  // stored with the scene, read by nothing
  sky_sky_model = 10,
  sky_indirect_horiz_illum = 11,
};

enum KeloSunParamID : ParamID {
  sun_enabled = 0,
  sun_turbidity = 1,
  sun_intensity_multiplier = 2,
  sun_size_multiplier = 3,
  sun_shadow_subdivs = 4,
  sun_ozone = 5,
  sun_shadow_bias = 6,
  sun_photon_emit_radius = 7,
  sun_water_vapour = 8,
  sun_invisible = 9,
  sun_converted = 10,       // written by the post-load conversion, read by nothing
  sun_lighting_units = 11,  // written by the post-load conversion, read by nothing
  sun_sky_model = 12,
  sun_indirect_horiz_illum = 13,
  sun_affect_diffuse = 14,
  sun_affect_specular = 15,
  sun_cast_atmospheric_shadows = 16,
};

// The sky models of both blocks' drop-down lists.
enum SkyModel { skyPreetham = 0, skyCieClear = 1, skyCieOvercast = 2 };
