// A photometric profile read from an IES (LM-63) text file: the candela table over its two angle tables, the
// lamps' total lumens and the luminous opening's shape.
#pragma once

#include <string>
#include <vector>

#include "kelocore/vector.h"
#include "lights/angle_index.h"
#include "lights/linear_blend.h"
#include "lights/smooth_step.h"
#include "runtime/error_chain.h"

struct IESProfile {
  int type = 2;  // 1 type C, 2 type B, 3 type A; any other value makes every lookup answer 1
  int horizontalCount = 0;
  std::vector<float> horizontalAngles;  // degrees, ascending
  int verticalCount = 0;
  std::vector<float> verticalAngles;  // degrees, ascending
  // horizontalCount x verticalCount values, horizontal-major, already scaled by the candela multiplier and ballast.
  std::vector<float> candela;
  bool mirror1 = false;
  bool mirror2 = false;
  float horizontalOffset = 0.0f;  // 90 for type C profiles of 90 to 270 degrees
  float lastHorizontal = 0.0f;
  float firstHorizontal = 0.0f;
  float totalLumens = 0.0f;  // negative for absolute photometry (-1 lumens per lamp)
  int shape = 0;             // luminous shape 0..10; 0 is a point
  float width = 0.0f, length = 0.0f, height = 0.0f;  // file units
  int units = 2;                                      // 1 feet, 2 metres
  AngleIndex horizontalIndex, verticalIndex;  // built with the table
  // Each entry's straight blend towards its neighbour; built with the table.
  std::vector<LinearBlend> horizontalBlends, verticalBlends;
  // The smooth lookup's step over each interval, for axes of four angles or more; built with the table.
  std::vector<SmoothStepShape> horizontalSteps, verticalSteps;

  // Back to the empty state: no tables, a point of size 0 in metres.
  void release();
  bool hasTable() const { return !candela.empty(); }
};

// Reads the file into the profile; an empty chain on success. Numbers are read the same under every locale.
KUtils::ErrorChain loadIESProfile(IESProfile& profile, const char* path);
KUtils::ErrorChain parseIESProfile(IESProfile& profile, const char* path);
// The same reader over text already in memory; the path only names the file in messages.
KUtils::ErrorChain parseIESText(IESProfile& profile, const std::string& text, const char* path);

float getTotalLumens(const IESProfile& profile);
// The luminous opening's (width, length, height) in metres, and its shape.
KUtils::Vector getLuminousShape(const IESProfile& profile, int& shape);
// The point of the luminous shape for u, v in [0, 1), in scene units of the light's local frame; the centre for
// metres per unit that are not positive.
KUtils::Vector sampleLuminousShape(const IESProfile& profile, float u, float v, float metersPerUnit);
