// Parameter ids of the IES light's block.
#pragma once

enum KeloIESParamId {
  pb_enabled = 0,
  pb_ies_file = 1,
  pb_shadow_bias = 2,
  pb_cutoff = 3,
  pb_cast_shadows = 4,
  pb_use_light_shape = 5,
  pb_shape_subdivs = 6,
  pb_color_temperature = 7,
  pb_color = 8,
  pb_color_mode = 9,
  pb_power = 10,
  pb_targeted = 11,
  pb_target_distance = 12,
  pb_area_speculars = 13,
  pb_affect_diffuse = 14,
  pb_affect_specular = 15,
  pb_rotation_x = 17,
  pb_rotation_y = 18,
  pb_rotation_z = 19,
};

// `color_mode`: the colour as given, or from the colour temperature.
enum KeloIESColorMode { kColorModeColor = 0, kColorModeTemperature = 1 };

// The range of `shape_subdivs`: its square is the sample count.
constexpr int kMinShapeSubdivs = 1, kMaxShapeSubdivs = 1000;
