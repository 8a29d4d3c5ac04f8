// A white Lambert surface for the tests of lights and of the light loop: it reflects the light arriving from a
// direction times the cosine to its normal (without the 1 / pi), when the evaluation asks for diffuse reflection.
#pragma once

#include <algorithm>

#include <kelocore.h>

namespace KUtils {

struct TestLambert : BRDFSampler {
  explicit TestLambert(const Vector& normal = Vector(0.0f, 0.0f, 1.0f)) : n(normal) {}

  Color getDiffuseColor(Color& mult) override { return mult; }
  Color getLightMult(Color& mult) override { return mult; }
  Color eval(const KeloContext&, const Vector& dir, Color& light, Color&, float, int flags) override {
    return (flags & EVAL_DIFFUSE) ? light * std::max(0.0f, dot(dir, n)) : Color(0.0f);
  }
  Color getTransparency(const KeloContext&) override { return Color(0.0f); }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }

  Vector n;
};

}  // namespace KUtils
