// What a host object gives the renderer to adjust a render, asked for by its interface id before the render.
#pragma once

#include "host/host_types.h"

namespace KUtils {

class KeloRenderer;

class KRenderSettings {
 public:
  static constexpr ULONG interfaceId = 0x1032005;

  virtual ~KRenderSettings() = default;
  // Before the render: the object adjusts the renderer (its colour mapper, for one).
  virtual void applySettings(KeloRenderer* renderer) = 0;
  // After the render.
  virtual void releaseSettings(KeloRenderer* renderer) = 0;
};

}  // namespace KUtils
