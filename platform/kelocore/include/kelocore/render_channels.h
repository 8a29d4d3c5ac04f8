// Where shading writes extra per-pixel values (normals, reflections) beside the image.
#pragma once

#include "color.h"

namespace KUtils {

class RenderChannelWriter {
 public:
  virtual int isWanted(int channelId) const = 0;
  virtual void write(int channelId, const Color& value) = 0;
  // 1: the hit being shaded is seen through (its result is transparent), so the channels keep what lies behind it.
  virtual void setSeenThrough(int) {}

 protected:
  ~RenderChannelWriter() = default;
};

}  // namespace KUtils
