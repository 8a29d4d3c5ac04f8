// The colour mapper turns the rendered colours into the image's; the default one passes them through.
#pragma once

#include "color.h"

namespace KUtils {

class KeloColorMapper {
 public:
  virtual ~KeloColorMapper() = default;
  virtual Color map(const Color& c) const { return c * getMultiplier(); }
  virtual Color getExposure() const { return Color(1.0f); }
  virtual float getMultiplier() const { return 1.0f; }
};

}  // namespace KUtils
