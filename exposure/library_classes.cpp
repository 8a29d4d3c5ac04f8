// The library's class descriptor and parameter-block descriptor, built at load in this order.
#include "exposure/exposure_ctrl.h"
#include "exposure/exposure_params.h"

ExposureCtrlClassDesc exposureCtrlClassDesc;
PhysicalCameraValidator physicalCameraValidator;
ParamBlockDesc2& exposureParams = exposureParamBlockDesc();
