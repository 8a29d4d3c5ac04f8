// The picture keeps out values that are not finite, whatever the scene: where a shading path or a colour mapper
// goes beyond the floats, the pixel still gets a defined value, as careful path tracers do.
#pragma once

#include <kelocore.h>

namespace KUtils {

// The camera samples of one pixel. A sample with a value that is NaN or infinite counts as black (its alpha still
// counts where it is finite): one bad path must neither blacken nor blow out the pixel it falls in. The finite
// samples are summed twice: in float, which gives the pixels they have always had, and in double, which takes over
// where the float sum overflows.
class PixelSamples {
 public:
  // One sample: the traced colour, the camera's weight for it and its alpha. False when it counts as black.
  bool add(const Color& color, const Color& weight, float alpha);
  // The mean of `samples` samples with the colour through the lens filter; every value finite.
  AColor pixel(int samples, const Color& filter) const;

 private:
  AColor sum_;
  double wideSum_[4] = {};
};

// A pixel as the picture takes it from the colour mapper: NaN as 0, beyond the largest float the largest float.
AColor finitePixel(const AColor& pixel);

}  // namespace KUtils
