// Car paint costs: building the flake maps on 1 .. N threads.
#include <benchmark/benchmark.h>

#include <kelocore.h>

#include "carpaint/flakes_map.h"
#include "carpaint/limited_thread_manager.h"

namespace KUtils {
namespace {

// Arguments: map size, density in tenths, filtering, threads.
void flakeMapBuild(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const float density = static_cast<float>(state.range(1)) / 10.0f;
  const int filtering = static_cast<int>(state.range(2));
  const int threads = static_cast<int>(state.range(3));
  const FlakeDistribution distribution = makeFlakeDistribution(density);
  LimitedThreadManager manager(threads);
  FlakesMap map;
  for (auto _ : state) {
    if (!map.init(1.0f, distribution, &manager, size, filtering, 1))
      state.SkipWithError("no maps");
  }
  state.counters["build MiB"] = static_cast<double>(map.buildMemory()) / (1 << 20);
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
}

void flakeMapArguments(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(ThreadManager().numProcessors());
  b->ArgNames({"size", "density10", "filtering", "threads"});
  for (const int size : {1024, 4096})
    for (const int density : {5, 40})
      for (const int filtering : {FlakesMap::filteringSimple, FlakesMap::filteringDirectional})
        for (int threads = 1; threads <= cores; ++threads)
          b->Args({size, density, filtering, threads});
}
BENCHMARK(flakeMapBuild)->Apply(flakeMapArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace KUtils
