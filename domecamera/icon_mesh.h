// The viewport icon of the dome camera: a small camera body with its lens pointing along -Z, built once per library
// and shared by every camera.
#pragma once

#include <hostsdk.h>

Mesh& domeCameraIconMesh();
