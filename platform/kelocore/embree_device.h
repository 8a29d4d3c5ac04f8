// The process's one Embree device, and an owning handle for the scenes made on it.
#pragma once

#include <embree3/rtcore.h>

#include <memory>

namespace KUtils {

// The device every ray server builds its scenes on, made at the first call; it reports its errors on stderr.
RTCDevice embreeDevice();

struct EmbreeSceneRelease {
  void operator()(RTCScene scene) const { rtcReleaseScene(scene); }
};
using EmbreeScene = std::unique_ptr<RTCSceneTy, EmbreeSceneRelease>;

}  // namespace KUtils
