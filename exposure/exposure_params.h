// The exposure control's parameter block: its ids, modes, white-balance presets and the safe least values.
#pragma once

#include <hostsdk.h>

enum ExposureParam : ParamID {
  pb_shutter = 1,
  pb_f_number = 2,
  pb_iso = 3,
  pb_mode = 50,
  pb_camnode = 51,
  pb_ev = 52,
  pb_wb_preset = 53,
  pb_white_balance = 54,
  pb_temperature = 55,
};

constexpr BlockID kExposureBlockId = 1;

// The modes are stored as the string number of their list item.
enum ExposureMode { kModeFromCamera = 105, kModeFromEV = 106, kModePhotographic = 107 };

enum WhiteBalancePreset { kPresetCustom = 0, kPresetD65 = 4, kPresetTemperature = 7, kPresetCount = 8 };
// The colour each preset writes (single precision, as stored); the custom and temperature rows are unused.
extern const Point3 kWhiteBalancePresets[kPresetCount];

// The defaults of the exposure settings; a setting that is not a finite number takes its default (the white
// balance D65's colour).
constexpr float kDefaultShutter = 200.0f;
constexpr float kDefaultFNumber = 8.0f;
constexpr float kDefaultISO = 100.0f;
constexpr float kDefaultEV = 0.0f;

// The least values the settings take: a zero would make the exposure or the white balance infinite or NaN.
constexpr float kMinShutter = 0.001f;
constexpr float kMinFNumber = 0.01f;
constexpr float kMinISO = 0.01f;
constexpr float kMinWhiteBalance = 1e-6f;

ParamBlockDesc2& exposureParamBlockDesc();
