// The composite texture's seven operators on one channel, and the rule each gives the normal perturbation (the
// operator's derivative, with the monos standing in for the channels).
#pragma once

#include <hostsdk.h>

#include <cmath>

enum CompositeOperator {
  kAdd = 0,
  kSubtract = 1,
  kDifference = 2,
  kMultiply = 3,
  kDivide = 4,
  kMinimum = 5,
  kMaximum = 6,
};

// Divide answers 1 where the quotient is 1 or B is nearly zero.
inline bool divideGuard(float a, float b) { return std::fabs(a - b) < 1e-12f || std::fabs(b) < 1e-12f; }

// Operator Op on one channel. Ties and unordered comparisons go to B.
template <int Op>
inline float applyOperator(float a, float b) {
  if constexpr (Op == kAdd) return a + b;
  if constexpr (Op == kSubtract) return a - b;
  if constexpr (Op == kDifference) return std::fabs(a - b);
  if constexpr (Op == kMultiply) return a * b;
  if constexpr (Op == kDivide) return divideGuard(a, b) ? 1.0f : a / b;
  if constexpr (Op == kMinimum) return a < b ? a : b;
  if constexpr (Op == kMaximum) return a > b ? a : b;
}

template <int Op>
inline AColor applyOperator(const AColor& a, const AColor& b) {
  return AColor(applyOperator<Op>(a.r, b.r), applyOperator<Op>(a.g, b.g), applyOperator<Op>(a.b, b.b),
                applyOperator<Op>(a.a, b.a));
}

// The operator chosen at run time, once for all channels of T (float or AColor). An operator outside the seven
// gives 0.
template <typename T>
inline T applyOperator(int op, const T& a, const T& b) {
  switch (op) {
    case kAdd: return applyOperator<kAdd>(a, b);
    case kSubtract: return applyOperator<kSubtract>(a, b);
    case kDifference: return applyOperator<kDifference>(a, b);
    case kMultiply: return applyOperator<kMultiply>(a, b);
    case kDivide: return applyOperator<kDivide>(a, b);
    case kMinimum: return applyOperator<kMinimum>(a, b);
    case kMaximum: return applyOperator<kMaximum>(a, b);
    default: return T();
  }
}

// The perturbation of the operator's result from those of A and B (nA, nB) and their monos (a, b).
inline Point3 perturbOperator(int op, const Point3& nA, const Point3& nB, float a, float b) {
  switch (op) {
    case kAdd: return nA + nB;
    case kSubtract: return nA - nB;
    case kDifference: return a > b ? nA - nB : nB - nA;
    case kMultiply: return nA * b + nB * a;
    case kDivide: return divideGuard(a, b) ? Point3(0.0f, 0.0f, 0.0f) : (nA * b - nB * a) / (b * b);
    case kMinimum: return b > a ? nA : nB;
    case kMaximum: return a > b ? nA : nB;
    default: return Point3(0.0f, 0.0f, 0.0f);
  }
}
