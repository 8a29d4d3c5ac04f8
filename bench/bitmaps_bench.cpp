// Lookups per second of the mip-mapped buffers on a 4096 x 4096 picture of each pixel type, on one
// thread and on all cores, and the first derivative lookup that builds the level chain.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "bitmaps/mip_map_bmp_buf.h"

namespace {

using KUtils::AColor;
// Both sides of the base level; fill writes all 4096 x 4096 = 16,777,216 texels.
constexpr int side = 4096;

// Each channel repeats every 256 texels: at x = 300, y = 10 the texel gets 44/255, 10/255 and (300
// ^ 10) & 255 = 38 over 255, with alpha 1.
template <class T>
void fill(MipMapBmpBuf<T>& buffer) {
  buffer.setSize(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      buffer.setTexel(x, y, AColor(float(x & 255) / 255, float(y & 255) / 255, float((x ^ y) & 255) / 255, 1.0f));
}

// One prepared buffer per type, shared by every benchmark thread.
template <class T>
MipMapBmpBuf<T>& preparedBuffer() {
  // A function-local static, so benchmark threads racing to the first call still build it only
  // once; later callers wait for it and then share it until exit.
  static const std::unique_ptr<MipMapBmpBuf<T>> buffer = [] {
    auto made = std::make_unique<MipMapBmpBuf<T>>();
    fill(*made);
    made->prepareLevels();
    made->lookupFilteredDeriv(0.5f, 0.5f, 1.0f, 1.0f, 1);  // builds every level
    return made;
  }();
  return *buffer;
}

// BILINEAR and BICUBIC make the same call; only the filter mode that chooseFilter sets tells them
// apart.
enum Lookup { NEAREST, BILINEAR, BICUBIC, DERIV };

template <class T, Lookup kind>
void BM_Lookup(benchmark::State& state) {
  MipMapBmpBuf<T>& buffer = preparedBuffer<T>();
  // Each thread starts 0.01 further along u, so thread 2 starts at 0.12; u comes back round about
  // every 8130 steps and v about every 2695.
  float u = 0.1f + 0.01f * state.thread_index(), v = 0.3f;
  AColor sum(0.0f, 0.0f, 0.0f, 0.0f);
  for (auto _ : state) {
    u += 0.000123f, v += 0.000371f;
    if (u > 1.0f) u -= 1.0f;
    if (v > 1.0f) v -= 1.0f;
    switch (kind) {
      case NEAREST: sum += buffer.lookupNearest(u, v, 1); break;
      case BILINEAR:
      case BICUBIC: sum += buffer.lookupFiltered(u, v, 1); break;
      case DERIV: sum += buffer.lookupFilteredDeriv(u, v, 0.002f, 0.002f, 1); break;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

// Runs before the benchmark's threads start.
template <class T, Lookup kind>
void chooseFilter(const benchmark::State&) {
  // The buffer is shared, so every run sets its own mode before it starts: 1 for BICUBIC, 0 for
  // the rest.
  preparedBuffer<T>().setFilterMode(kind == BICUBIC ? 1 : 0);
}

template <class T>
void BM_FirstLookupBuildsChain(benchmark::State& state) {
  MipMapBmpBuf<T> buffer;
  fill(buffer);
  for (auto _ : state) {
    // Only the lookup is timed; the reset, refill and prepareLevels run untimed before each
    // lookup.
    state.PauseTiming();
    buffer.setSize(0, 0);
    fill(buffer);
    buffer.prepareLevels();
    state.ResumeTiming();
    benchmark::DoNotOptimize(buffer.lookupFilteredDeriv(0.5f, 0.5f, 1.0f, 1.0f, 1));
  }
}

// hardware_concurrency may report 0, so at least one thread is asked for.
const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

#define KELO_LOOKUP_BENCH(T, kind) \
  BENCHMARK_TEMPLATE(BM_Lookup, T, kind)->Setup(chooseFilter<T, kind>)->Threads(1)->Threads(cores)->UseRealTime();
#define KELO_LOOKUP_BENCHES(T)  \
  KELO_LOOKUP_BENCH(T, NEAREST) \
  KELO_LOOKUP_BENCH(T, BILINEAR) \
  KELO_LOOKUP_BENCH(T, BICUBIC) \
  KELO_LOOKUP_BENCH(T, DERIV) \
  BENCHMARK_TEMPLATE(BM_FirstLookupBuildsChain, T)->Unit(benchmark::kMillisecond)->Iterations(3);

KELO_LOOKUP_BENCHES(KUtils::RGB32Bmp)
KELO_LOOKUP_BENCHES(RGB64Bmp)
KELO_LOOKUP_BENCHES(KUtils::RGBE32Bmp)
KELO_LOOKUP_BENCHES(KUtils::AColorBmp)

}  // namespace
