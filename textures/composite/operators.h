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

// Ties and unordered comparisons go to B. An operator outside the seven gives 0.
inline float applyOperator(int op, float a, float b) {
  switch (op) {
    case kAdd: return a + b;
    case kSubtract: return a - b;
    case kDifference: return std::fabs(a - b);
    case kMultiply: return a * b;
    case kDivide: return divideGuard(a, b) ? 1.0f : a / b;
    case kMinimum: return a < b ? a : b;
    case kMaximum: return a > b ? a : b;
    default: return 0.0f;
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
