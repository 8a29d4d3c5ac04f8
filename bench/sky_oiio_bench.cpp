// Beside the sky's own radiance per direction: the same sky as a 1024 x 512 float lat-long image, looked up bilinearly
// without mip-mapping by OpenImageIO's texture system, on the same directions.
#include <benchmark/benchmark.h>

// Imath's vector first: the texture system's header otherwise declares a placeholder of its own.
#include <Imath/ImathVec.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/texture.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/sky_bench_support.h"
#include "runtime/processors.h"

namespace {

using namespace skyBench;

const int allCores = KUtils::getNumProcessors();

// The sky written once to a lat-long file.
OIIO::ustring latLongFile() {
  static const OIIO::ustring name = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "kelo_sky_bench_latlong.exr").string();
    const int w = 1024, h = 512;
    std::vector<float> pixels(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float theta = 3.14159265f * (y + 0.5f) / h, phi = 6.2831853f * (x + 0.5f) / w;
        const Vector d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        const Color c = evalSkyColor(&skyModel(), d, 0.0f, true);
        float* p = &pixels[(size_t(y) * w + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(w, h, 3, OIIO::TypeDesc::FLOAT);
    out->open(path, spec);
    out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
    out->close();
    return OIIO::ustring(path);
  }();
  return name;
}

void latLongLookup(benchmark::State& state) {
  static OIIO::TextureSystem* system = OIIO::TextureSystem::create(true);
  const OIIO::ustring file = latLongFile();
  OIIO::TextureSystem::Perthread* thread = system->get_perthread_info();
  OIIO::TextureSystem::TextureHandle* handle = system->get_texture_handle(file, thread);
  OIIO::TextureOpt options;
  options.interpmode = OIIO::TextureOpt::InterpBilinear;
  options.mipmode = OIIO::TextureOpt::MipModeNoMIP;
  const Imath::V3f zero(0.0f, 0.0f, 0.0f);
  float result[3];
  // The file is written and opened before the timing: the loop measures lookups only.
  system->environment(handle, thread, options, Imath::V3f(0.0f, 0.0f, 1.0f), zero, zero, 3, result);
  std::size_t k = std::size_t(state.thread_index()) * 97;
  for (auto _ : state) {
    const Vector& d = kDirections[k++ & 4095];
    system->environment(handle, thread, options, Imath::V3f(d.x, d.y, d.z), zero, zero, 3, result);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(latLongLookup)->Threads(1)->Threads(allCores)->UseRealTime();

}  // namespace
