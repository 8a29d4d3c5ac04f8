// Parameter ids of the fast subsurface-scattering material's block, as scenes store them.
#pragma once

enum FastSSSParamID {
  pb_shallow_radius = 0,
  pb_subdivs = 1,
  pb_shallow_color = 2,
  pb_bump = 3,
  pb_bump_on = 4,
  pb_bump_multiplier = 5,
  pb_trace_depth = 6,
  pb_bias = 7,
  pb_shallow_texmap = 8,
  pb_shallow_texmap_on = 9,
  pb_shallow_texmap_multiplier = 10,
  pb_color_multiplier = 11,
  pb_deep_radius = 12,
  pb_deep_color = 13,
  pb_deep_filter_multiplier = 14,
  pb_deep_texmap = 15,
  pb_deep_texmap_on = 16,
  pb_deep_texmap_multiplier = 17,
  pb_algorithm = 18,
  pb_diffuse_roughness = 19,
  pb_prepass_rate = 20,
  pb_backscatter_depth = 21,
  pb_back_radius = 22,
  pb_back_color = 23,
  pb_back_texmap = 24,
  pb_back_texmap_on = 25,
  pb_back_texmap_multiplier = 26,
  pb_interpolation_samples = 27,
};

// The two algorithms of the algorithm parameter.
enum FastSSSAlgorithm { kNaiveAlgorithm = 0, kFastAlgorithm = 1 };

// The combo box the roll-out's dialog procedure fills with the algorithm names.
constexpr int kAlgorithmComboControl = 1000;
