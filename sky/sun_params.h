// The sun and sky settings that the sky texture and the sun light hand the sun-sky model.
#pragma once

#include <kelocore.h>

namespace KUtils {

struct SunParams {
  Vector sunDirection{0.57735026f, 0.57735026f, 0.57735026f};  // unit, from the scene towards the sun
  Vector up{0.0f, 0.0f, 1.0f};
  float turbidity = 3.0f;
  float sizeMultiplier = 1.0f;       // of the sun's physical radius
  float intensityMultiplier = 1.0f;  // of the sun's colour and the Preetham sky
  float ozone = 0.35f;               // cm
  float waterVapour = 2.0f;          // precipitable water, cm
  float shadowBias = 0.0f;
  int shadowSubdivs = 8;
  int invisible = 0;                 // 1: no sun disc in the sky
  float targetDistance = 100.0f;     // from the sun node to its target, 0 without one
  float photonEmitRadius = 50.0f;
  Vector sunPosition;
  int normalizeToWhite = 0;          // the renderer's first switch
  int physicalUnits = 1;             // the renderer's second switch
  int skyModel = 0;                  // 0 Preetham et al., 1 CIE clear, 2 CIE overcast
  float horizontalIlluminance = 25000.0f;
  float photometricScale = 1.0f;
  int affectDiffuse = 1;
  int affectSpecular = 1;
};

// The settings with every field in its range and every NaN back at its default, as the model reads them: scene
// files and scripts reach values the parameter ranges would refuse (a turbidity near 1.64 divides by about 0; a
// size multiplier beyond about 214.6 makes the sun's angular radius undefined).
SunParams clampedSunParams(const SunParams& params);

}  // namespace KUtils
