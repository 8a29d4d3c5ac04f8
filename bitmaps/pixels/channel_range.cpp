/*
 * Sets and reads the atomic bounds of ChannelRange in relaxed order. get loads each of the eight
 * bounds on its own, so while writers are running, its result may mix values from different
 * moments.
 */
#include "bitmaps/pixels/channel_range.h"

namespace KUtils {

void ChannelRange::reset(float minimumValue, float maximumValue) {
  for (int i = 0; i < 4; ++i) {
    minimum[i].store(minimumValue, std::memory_order_relaxed);
    maximum[i].store(maximumValue, std::memory_order_relaxed);
  }
}

void ChannelRange::get(AColor& minimumOut, AColor& maximumOut) const {
  auto load = [](const std::atomic<float>& bound) { return bound.load(std::memory_order_relaxed); };
  minimumOut = AColor(load(minimum[0]), load(minimum[1]), load(minimum[2]), load(minimum[3]));
  maximumOut = AColor(load(maximum[0]), load(maximum[1]), load(maximum[2]), load(maximum[3]));
}

}  // namespace KUtils
