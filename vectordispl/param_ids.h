// The parameters of the library's two blocks.
#pragma once

#include <hostsdk.h>

enum KeloNormalMapParamID : ParamID {
  pb_normal_map = 0,
  pb_normal_map_channel = 1,
};

enum KeloVectorDisplBakeParamID : ParamID {
  pb_map_channel = 0,
  pb_target_geometry = 1,
  pb_displacement_amount = 2,
  pb_displacement_shift = 3,
};
