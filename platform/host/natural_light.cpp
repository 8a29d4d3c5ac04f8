// The natural-light class interface.
#include "host/natural_light.h"

NaturalLightClassBaseImp::NaturalLightClassBaseImp(ClassDesc* owner, BOOL sun, BOOL sky) : sun_(sun), sky_(sky) {
  LoadDescriptor(NATURAL_LIGHT_CLASS_INTERFACE_ID, "NaturalLightClass", 0, owner, 0, p_end);
}

// Function 0 answers IsSun and function 1 IsSky, both as a bool. Any other id answers
// FPS_NO_SUCH_FUNCTION and leaves `result` untouched.
FPStatus NaturalLightClassBaseImp::Invoke(FunctionID fid, FPValue& result) {
  if (fid != 0 && fid != 1)
    return FPS_NO_SUCH_FUNCTION;
  result.Loadva(TYPE_BOOL, fid == 0 ? IsSun() : IsSky());
  return FPS_OK;
}
