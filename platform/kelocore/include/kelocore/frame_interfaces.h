// What the renderer answers by integer id during a render: the frame's colour multipliers.
#pragma once

#include "context.h"

namespace KUtils {

class KeloCore;

// The scale the colour mapper applies to the frame: set to 1 at every frame start, then scaled in place by
// whoever adjusts the exposure of the frame.
struct ColorMultipliers {
  static constexpr int interfaceId = 2010111201;
  float r = 1.0f, g = 1.0f, b = 1.0f;
};

// The renderer's interface source: the core's colour multipliers.
class FrameInterfaces : public InterfaceSource {
 public:
  explicit FrameInterfaces(KeloCore& core) : core_(core) {}
  void* getInterface(int id) override;

 private:
  KeloCore& core_;
};

}  // namespace KUtils
