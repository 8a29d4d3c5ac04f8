// The built-in demo scene as `kelohost render` makes it: loading the plug-in libraries, building the scene and its
// flake maps and rendering it at 640x360 with 4 samples per pixel, on 1, 2, 4 and 8 threads, in real time and in the
// CPU time of the whole process. The goals: a speed-up over one thread of at least 0.85 N on N threads, and no more
// than 1.05 times the CPU time of one thread on 4 and 8 (the threads must not pay for each other).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "tools/kelohost/render_command.h"

namespace {

void BM_DemoRender(benchmark::State& state) {
  RenderCommandOptions options;  // the command's defaults: 640x360, 4 samples per pixel
  options.threads = int(state.range(0));
  // The scene writes its IES profile beside the image it would write.
  options.outPath = (std::filesystem::temp_directory_path() / "kelo_demo_render_bench" / "demo.exr").string();
  for (auto _ : state) {
    KUtils::RenderedImage image;
    std::ostringstream err;
    if (!renderScene(options, PLUGINS_DIR, image, err)) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["pixels"] =
      benchmark::Counter(double(options.width) * options.height * double(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoRender)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond);

}  // namespace
