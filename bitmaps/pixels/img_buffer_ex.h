// A pixel sink with typed texel access and a per-channel range of the colours written.
#pragma once

#include <kelocore.h>

#include "bitmaps/pixels/img_buffer.h"

namespace KUtils {

template <class T>
class ImgBufferEx : public ImgBuffer, public Resource {
 public:
  virtual void updateRange(const AColor& color) = 0;
  virtual void getRange(AColor& minimum, AColor& maximum) = 0;
  virtual bool isEmpty() = 0;
  // Address of one stored pixel; null when the array has no storage or (x, y) lies outside it.
  virtual T* texel(int x, int y) = 0;
};

}  // namespace KUtils
