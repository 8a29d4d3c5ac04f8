// The gamma settings every colour texture of the process shares: the mode of its colour swatch and the gamma the
// "Specify" mode uses. Written on the host's thread only.
#pragma once

#include <hostsdk.h>

enum GammaMode { kGammaNone = 0, kGammaSpecify = 1, kGammaHost = 2 };

struct GammaSettings {
  int mode = kGammaNone;
  float value = 2.2f;
};

extern GammaSettings gammaSettings;

// The chunk that saves them, after the base data.
constexpr USHORT kGammaChunk = 0x5000;

// Settings read from a scene, made safe: a mode the texture does not know is "None"; a gamma that is NaN, zero or
// negative is the default, others are kept within [1e-6, 1e6].
int loadedGammaMode(int mode);
float loadedGammaValue(float value);

// x to the power p with the sign of x kept, so that negative channels pass the swatch's conversion both ways.
float signedPow(float x, float p);
