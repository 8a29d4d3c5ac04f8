// The timed loop of a BRDF's eval: one light direction per iteration, cycling through 64 directions of the upper
// hemisphere, so that every lobe is measured on the same directions.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

#include <kelocore.h>

namespace KUtils {

template <typename Brdf>
void evalLoop(benchmark::State& state, Brdf& brdf, const KeloContext& rc) {
  Vector dirs[64];
  for (int i = 0; i < 64; ++i) {
    const float a = 0.1f * float(i), c = 0.2f + 0.0125f * float(i);
    dirs[i] = normalize(Vector(std::cos(a), std::sin(a), c * 4.0f));
  }
  int i = 0;
  for (auto _ : state) {
    Color light(1.0f), orig(1.0f);
    benchmark::DoNotOptimize(brdf.eval(rc, dirs[i++ & 63], light, orig, 1.0f, EVAL_DIFFUSE | EVAL_SPECULAR));
  }
}

}  // namespace KUtils
