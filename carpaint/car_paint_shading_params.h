// What a car paint or flakes material hands its BSDF for one shading point.
#pragma once

#include <kelocore.h>

class Texmap;

struct CarPaintShadingParams {
  // Values of the bump modes.
  static constexpr int useBumpNormal = 6;
  static constexpr int noBump = 7;
  // Bits of reflectionFlags: the layers that may trace reflections.
  static constexpr int baseReflects = 1;
  static constexpr int flakesReflect = 2;
  static constexpr int coatReflects = 4;

  KUtils::Color baseColor;
  float baseReflection = 0.0f;
  float baseGlossiness = 0.0f;
  KUtils::Color flakeColor;
  float flakeGlossiness = 0.0f;
  float flakeOrientation = 0.0f;
  KUtils::Color coatColor;
  float coatStrength = 0.0f;
  int subdivs = 0;
  float cutoffThreshold = 0.0f;
  int reflectionFlags = 0;
  int doubleSided = 0;
  float flakeScale = 0.0f;
  int flakeMappingType = 0;
  int flakeMapChannel = 0;
  float coatGlossiness = 0.0f;
  KUtils::Vector coatBumpNormal;
  int coatBumpMode = noBump;
  Texmap* environmentOverride = nullptr;  // the renderer's environment for the reflections, when set
  int environmentPriority = 0;
  KUtils::Vector baseBumpNormal;
  int baseBumpMode = noBump;
};

// The record of a context that wants no texture evaluation: every colour, strength and switch zero, no environment
// override and no bumps, with the default flake scale and a mirror coat.
CarPaintShadingParams untexturedShadingParams();

// Puts a bump normal into the context: mode useBumpNormal sets the shading normal; any other mode leaves the context
// alone. The bump normal is already in the context's orientation (computeBumpNormal builds it from the context's
// normal, flipped or not), so it is set as it is.
void applyBumpNormal(KUtils::KeloContext& rc, const KUtils::Vector& normal, int mode);
