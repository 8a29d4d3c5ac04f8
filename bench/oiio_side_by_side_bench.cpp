// OpenImageIO reading the same 4096 x 4096 files as the image-file benchmarks, on one thread, into a
// buffer of the type LoadImageFile fills (8-bit RGBA for the 8-bit files, float RGBA for OpenEXR), got
// as the arrays get theirs, from warm and cold starts: the yardstick a user compares a load with. Goal:
// LoadImageFile at most 1.0 times OpenImageIO's time. Before timing, each file is read once both ways
// and the pixels compared: a difference fails the benchmark instead of timing different work.
#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "bench/imagefile_bench_files.h"
#include "bench/imagefile_bench_support.h"
#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/load_image_file.h"

namespace {

using benchfiles::pixels;
using benchfiles::side;

// One thread, as a load runs; OpenEXR's own pool off too (-1: none; 0 would mean one thread a core).
const bool singleThreaded = OIIO::attribute("threads", 1) && OIIO::attribute("exr_threads", -1);

// The file's colour channels (and alpha, when it has one) into a fresh buffer of four channels of the
// type; null when OpenImageIO fails.
std::unique_ptr<FreshBuffer> readWithOpenImageIO(const std::string& path, OIIO::TypeDesc type) {
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
  if (!in)
    return nullptr;
  const OIIO::ImageSpec& spec = in->spec();
  if (spec.width != side || spec.height != side)
    return nullptr;
  const std::size_t pixelBytes = 4 * type.size();
  auto buffer = std::make_unique<FreshBuffer>(pixels * pixelBytes, Memory::largePages);
  const int channels = std::min(spec.nchannels, 4);
  if (!in->read_image(0, 0, 0, channels, type, buffer->as<void>(), static_cast<OIIO::stride_t>(pixelBytes)))
    return nullptr;
  return buffer;
}

// Whether both readers give the same values for every channel the file has.
bool samePixels(const std::string& path, OIIO::TypeDesc type) {
  const std::unique_ptr<FreshBuffer> theirs = readWithOpenImageIO(path, type);
  if (!theirs)
    return false;
  const int channels = OIIO::ImageInput::open(path)->spec().nchannels;
  if (type == OIIO::TypeDesc::FLOAT) {
    KUtils::Array2D<AColorEXR> ours;
    if (LoadImageFile(path.c_str(), "", "", ours, nullptr).isError())
      return false;
    const float* values = theirs->as<float>();
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const KUtils::AColor c = ours.texel(x, y)->getColor();
        const float mine[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < std::min(channels, 4); ++k)
          if (std::memcmp(&mine[k], &values[(static_cast<std::size_t>(y) * side + x) * 4 + k], sizeof(float)) != 0)
            return false;
      }
    return true;
  }
  KUtils::Array2D<KUtils::RGB32Bmp> ours;
  if (LoadImageFile(path.c_str(), "", "", ours, nullptr).isError())
    return false;
  const uint8_t* bytes = theirs->as<uint8_t>();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint32_t argb = ours.texel(x, y)->argb;
      const uint8_t mine[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
      if (!std::equal(mine, mine + std::min(channels, 4), bytes + (static_cast<std::size_t>(y) * side + x) * 4))
        return false;
    }
  return true;
}

// Compared once per file, whatever the number of benchmarks reading it.
bool checkedOnce(const std::string& path, OIIO::TypeDesc type) {
  static std::map<std::string, bool> checked;
  const auto found = checked.find(path);
  return found != checked.end() ? found->second : (checked[path] = samePixels(path, type));
}

void OpenImageIORead(benchmark::State& state, const std::string& (*path)(), OIIO::TypeDesc type, Start start) {
  if (!singleThreaded || !checkedOnce(path(), type)) {
    state.SkipWithError("OpenImageIO's pixels differ from LoadImageFile's, or it failed");
    return;
  }
  for (auto _ : state) {
    waitForStart(state, start);
    const std::unique_ptr<FreshBuffer> pixels = readWithOpenImageIO(path(), type);
    if (!pixels)
      state.SkipWithError("OpenImageIO failed");
    benchmark::DoNotOptimize(pixels.get());
  }
}

}  // namespace

BENCHMARK_CAPTURE(OpenImageIORead, png, benchfiles::png, OIIO::TypeDesc::UINT8, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenImageIORead, jpeg, benchfiles::jpeg, OIIO::TypeDesc::UINT8, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenImageIORead, tiff_photo, benchfiles::tiffPhoto, OIIO::TypeDesc::UINT8, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenImageIORead, tiff_lzw_photo, benchfiles::tiffLzwPhoto, OIIO::TypeDesc::UINT8, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenImageIORead, exr_photo, benchfiles::exrPhoto, OIIO::TypeDesc::FLOAT, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenImageIORead, png_cold, benchfiles::png, OIIO::TypeDesc::UINT8, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(OpenImageIORead, jpeg_cold, benchfiles::jpeg, OIIO::TypeDesc::UINT8, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(OpenImageIORead, tiff_photo_cold, benchfiles::tiffPhoto, OIIO::TypeDesc::UINT8, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(OpenImageIORead, tiff_lzw_photo_cold, benchfiles::tiffLzwPhoto, OIIO::TypeDesc::UINT8, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(OpenImageIORead, exr_photo_cold, benchfiles::exrPhoto, OIIO::TypeDesc::FLOAT, Start::cold)->Apply(coldStarts);
