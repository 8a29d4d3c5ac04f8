#include "domecamera/class_desc.h"

#include <new>

#include "domecamera/kelo_dome_camera.h"
#include "plugin/module.h"

// Null when the host heap has no room for the camera.
void* CameraClassDesc::Create(BOOL) { return new (std::nothrow) KeloDomeCamera(); }

HINSTANCE CameraClassDesc::HInstance() { return hInstance; }
