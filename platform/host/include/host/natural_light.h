// The natural-light class interface: a light class's descriptor tells scripts and daylight systems through it
// whether its lights are a sun or a sky.
#pragma once

#include "host/function_publishing.h"

#define NATURAL_LIGHT_CLASS_INTERFACE_ID Interface_ID(0x75985ea5, 0x115c2791)

class INaturalLightClass : public FPStaticInterface {
 public:
  virtual BOOL IsSun() const = 0;
  virtual BOOL IsSky() const = 0;
};

// The interface as a class descriptor carries it, described as "NaturalLightClass" and registered under the
// descriptor. Its functions by id: 0 "isSun" and 1 "isSky", both returning a bool.
class NaturalLightClassBaseImp : public INaturalLightClass {
 public:
  NaturalLightClassBaseImp(ClassDesc* owner, BOOL sun, BOOL sky);

  BOOL IsSun() const override { return sun_; }
  BOOL IsSky() const override { return sky_; }
  // FPS_OK with the bool for ids 0 and 1; FPS_NO_SUCH_FUNCTION, the result untouched, for any other.
  FPStatus Invoke(FunctionID fid, FPValue& result);

 private:
  BOOL sun_, sky_;
};
