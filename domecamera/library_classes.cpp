// The library's class descriptor and parameter-block descriptor, built at load in this order.
#include "domecamera/class_desc.h"

CameraClassDesc domeCameraClassDesc;
ParamBlockDesc2& domeCameraParams = domeCameraParamBlockDesc();
