// Parameter ids of the texture light's block.
#pragma once

enum KeloTexLightParamId {
  pb_enabled = 0,
  pb_color = 1,
  pb_intensity = 2,
  pb_light_map = 3,
  pb_light_map_on = 4,
  pb_light_map_multiplier = 5,
  pb_compensate_exposure = 6,
  pb_mode = 7,
  pb_gi_min_distance = 8,
};

// `mode`: which rays the light reaches.
enum KeloTexLightMode { kModeDirectAndGI = 0, kModeDirect = 1, kModeGI = 2 };
