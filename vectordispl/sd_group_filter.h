// A conservative test of four faces at once, in float: it rules out a face only when the exact test (in double,
// from the face itself) is certain to reject it, so the exact test sees every face that it could accept, in the
// same order, and answers as it would over all of them.
//
// The exact test accepts a face when, with K = direction . n, beta = (e2 . C) / K and gamma = -(e1 . C) / K
// (C = (p0 - origin) x direction) rounded to float, 0 <= beta <= 1 and 0 <= gamma <= 1 - beta, and K has the sign
// the face-test variant asks for. Here each of these is computed in float, with a bound on its error from the same
// sums over magnitudes; a face is ruled out only when K's sign is sure and some condition fails by more than 2^-16
// of those magnitudes, far above the few float roundings involved and wide of the float rounding of beta and gamma
// at 0 and 1. Overflow gives an infinite bound or NaN, and neither rules a face out.
#pragma once

#include <emmintrin.h>

#include "vectordispl/sd_face_groups.h"

namespace KUtils {

class SDGroupFilter {
 public:
  // origin and direction of the ray; faceTest as the ray's (0 both sides, 1 front faces only, else back only).
  SDGroupFilter(const double origin[3], const float direction[3], int faceTest) {
    for (int a = 0; a < 3; ++a) {
      const float o = float(origin[a]);
      origin_[a] = _mm_set1_ps(o);
      originSize_[a] = _mm_set1_ps(o < 0.0f ? -o : o);
      dir_[a] = _mm_set1_ps(direction[a]);
      dirSize_[a] = _mm_set1_ps(direction[a] < 0.0f ? -direction[a] : direction[a]);
    }
    // K times this is above 0 for a face on the side the variant ignores.
    ignoredSide_ = _mm_set1_ps(faceTest == 0 ? 0.0f : faceTest == 1 ? 1.0f : -1.0f);
  }

  // Bit i set: the group's face i may be hit.
  __attribute__((always_inline)) int mayHit(const SDFaceGroup& g) const {
    const __m128 signBit = _mm_set1_ps(-0.0f);
    auto abs = [&](__m128 v) { return _mm_andnot_ps(signBit, v); };
    auto dot = [](const __m128 a[3], const __m128 b[3]) {
      return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0], b[0]), _mm_mul_ps(a[1], b[1])), _mm_mul_ps(a[2], b[2]));
    };
    __m128 p0[3], e1[3], e2[3], n[3], e1Size[3], e2Size[3], nSize[3], d[3], dSize[3];
    for (int a = 0; a < 3; ++a) {
      p0[a] = _mm_load_ps(g.p0[a]);
      e1[a] = _mm_load_ps(g.e1[a]);
      e2[a] = _mm_load_ps(g.e2[a]);
      n[a] = _mm_load_ps(g.n[a]);
      e1Size[a] = abs(e1[a]);
      e2Size[a] = abs(e2[a]);
      nSize[a] = abs(n[a]);
      d[a] = _mm_sub_ps(p0[a], origin_[a]);
      // Bounds |p0 - origin| with the origin's rounding to float.
      dSize[a] = _mm_add_ps(abs(p0[a]), originSize_[a]);
    }
    __m128 c[3], cSize[3];
    for (int a = 0; a < 3; ++a) {
      const int a1 = (a + 1) % 3, a2 = (a + 2) % 3;
      c[a] = _mm_sub_ps(_mm_mul_ps(d[a1], dir_[a2]), _mm_mul_ps(d[a2], dir_[a1]));
      cSize[a] = _mm_add_ps(_mm_mul_ps(dSize[a1], dirSize_[a2]), _mm_mul_ps(dSize[a2], dirSize_[a1]));
    }
    const __m128 k = dot(dir_, n);
    const __m128 kSize = dot(dirSize_, nSize);
    const __m128 beta = dot(e2, c);                       // beta K
    const __m128 gamma = _mm_xor_ps(dot(e1, c), signBit);  // gamma K
    const __m128 margin = _mm_add_ps(
        _mm_mul_ps(_mm_set1_ps(1.0f / 65536.0f), _mm_add_ps(_mm_add_ps(dot(e2Size, cSize), dot(e1Size, cSize)), kSize)),
        _mm_set1_ps(1e-30f));
    const __m128 kMargin = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.0f / 65536.0f), kSize), _mm_set1_ps(1e-30f));
    const __m128 kAbs = abs(k);
    const __m128 sure = _mm_cmpgt_ps(kAbs, kMargin);
    // beta |K| and gamma |K|: the sign of K moved over.
    const __m128 kSign = _mm_and_ps(k, signBit);
    const __m128 b = _mm_xor_ps(beta, kSign), y = _mm_xor_ps(gamma, kSign);
    const __m128 below = _mm_sub_ps(_mm_setzero_ps(), margin), above = _mm_add_ps(kAbs, margin);
    __m128 out = _mm_or_ps(_mm_cmplt_ps(b, below), _mm_cmpgt_ps(b, above));
    out = _mm_or_ps(out, _mm_cmplt_ps(y, below));
    out = _mm_or_ps(out, _mm_cmpgt_ps(_mm_add_ps(b, y), above));
    out = _mm_or_ps(out, _mm_cmpgt_ps(_mm_mul_ps(k, ignoredSide_), _mm_setzero_ps()));
    return ~_mm_movemask_ps(_mm_and_ps(sure, out)) & 15;
  }

 private:
  __m128 origin_[3], originSize_[3], dir_[3], dirSize_[3];
  __m128 ignoredSide_;
};

}  // namespace KUtils
