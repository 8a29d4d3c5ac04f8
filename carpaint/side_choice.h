// Which side of a surface a lobe answers: a double-sided lobe the side that was hit, a single-sided one the front.
#pragma once

#include <kelocore.h>

namespace KUtils {

inline bool answersSide(BSDFSide side, int doubleSided, int hitSide) {
  if (doubleSided)
    return side == (hitSide ? BSDF_BACK : BSDF_FRONT);
  return side == BSDF_FRONT;
}

}  // namespace KUtils
