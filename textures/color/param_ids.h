// The colour texture's parameter blocks and their parameters.
#pragma once

#include <hostsdk.h>

enum KeloColorBlockID : BlockID { kColorBlock = 0, kGammaBlock = 1 };

enum KeloColorParamID : ParamID {
  pb_red = 0,
  pb_green = 1,
  pb_blue = 2,
  pb_alpha = 3,
  pb_rgb_multiplier = 4,
  pb_color = 5,
  pb_gamma_correction = 6,
  pb_gamma_value = 7,
};

// The gamma mode's drop-down list; its items are added by the roll-out's dialog procedure.
constexpr int kGammaListControl = 1000;
