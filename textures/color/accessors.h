// The colour texture's parameter accessors: the gamma settings live in the process-wide settings, and the colour
// swatch shows the three channels through the gamma.
#pragma once

#include <hostsdk.h>

class PBGammaAccessor : public PBAccessor {
 public:
  void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) override;
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

class PBColorAccessor : public PBAccessor {
 public:
  // The swatch: the stored channels to the power 1 / gamma.
  void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) override;
  // The channels stored: the swatch to the power gamma.
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

extern PBGammaAccessor gammaAccessor;
extern PBColorAccessor colorAccessor;

// The gamma the swatch of the owner's blocks is converted with at t: the one of "Specify", the display's when the
// host does not correct it itself under "3dsmax", else 1.
float swatchGamma(ReferenceMaker* owner, TimeValue t);
