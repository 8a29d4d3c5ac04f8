// TIFF and OpenEXR decode of a 4096 x 4096 file through LoadImageFile, against the bare library
// decoding the same file into memory. Goal: at most 1.10 times the bare decode.
#include <ImfArray.h>
#include <ImfRgbaFile.h>
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmaps/array2d.h"
#include "bitmaps/pixel_types.h"
#include "imagefile/exr_test_writer.h"
#include "imagefile/load_image_file.h"
#include "imagefile/test_fixtures.h"
#include "imagefile/tiff_test_writer.h"

namespace {

constexpr int kSide = 4096;

// An 8-bit RGB file in deflate strips of 16 rows, written once per run.
const std::string& tiffFile() {
  static const std::string path = [] {
    const std::string p = fixtures::tempPath("bench_4096.tif");
    TiffFixture f;
    f.width = f.height = kSide;
    f.samplesPerPixel = 3;
    f.photometric = PHOTOMETRIC_RGB;
    f.compression = COMPRESSION_ADOBE_DEFLATE;
    f.rowsPerStrip = 16;
    // A ramp with a little noise, so that deflate has some work as on a photograph.
    writeTiffFixture(p.c_str(), f, [](uint32_t x, uint32_t y, int s) -> uint64_t {
      const uint32_t noise = ((x * 2654435761u) ^ (y * 40503u) ^ static_cast<uint32_t>(s)) >> 28;
      return (x / 16 + y / 16 + static_cast<uint32_t>(s) * 40 + noise) & 0xFF;
    });
    return p;
  }();
  return path;
}

// A half RGBA scan-line file with ZIP compression, written once per run.
const std::string& exrFile() {
  static const std::string path = [] {
    const std::string p = fixtures::tempPath("bench_4096.exr");
    writeScanlineExr(p, Imf::Header(kSide, kSide), [](int x, int y, int) {
      return Imf::Rgba(static_cast<float>(x & 255) / 64.0f, static_cast<float>(y & 255) / 64.0f, 0.5f, 1.0f);
    });
    return p;
  }();
  return path;
}

void BM_TiffLoadImageFile(benchmark::State& state) {
  const std::string& path = tiffFile();
  KUtils::Array2D<KUtils::RGB32Bmp> sink;
  for (auto _ : state) {
    const KUtils::ErrorChain result = LoadImageFile(path.c_str(), "", "", sink, nullptr);
    if (result.isError())
      state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_TiffLoadImageFile)->Unit(benchmark::kMillisecond);

void BM_TiffBareStrips(benchmark::State& state) {
  const std::string& path = tiffFile();
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 3);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    const tmsize_t stripSize = TIFFStripSize(tif);
    for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip)
      TIFFReadEncodedStrip(tif, strip, pixels.data() + strip * static_cast<size_t>(stripSize), stripSize);
    TIFFClose(tif);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_TiffBareStrips)->Unit(benchmark::kMillisecond);

void BM_ExrLoadImageFile(benchmark::State& state) {
  const std::string& path = exrFile();
  KUtils::Array2D<AColorEXR> sink;
  for (auto _ : state) {
    const KUtils::ErrorChain result = LoadImageFile(path.c_str(), "", "", sink, nullptr);
    if (result.isError())
      state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_ExrLoadImageFile)->Unit(benchmark::kMillisecond);

void BM_ExrBareRgba(benchmark::State& state) {
  const std::string& path = exrFile();
  Imf::Array2D<Imf::Rgba> pixels(kSide, kSide);
  for (auto _ : state) {
    Imf::RgbaInputFile file(path.c_str(), 0);
    file.setFrameBuffer(&pixels[0][0], 1, kSide);
    file.readPixels(0, kSide - 1);
    benchmark::DoNotOptimize(&pixels[0][0]);
  }
}
BENCHMARK(BM_ExrBareRgba)->Unit(benchmark::kMillisecond);

}  // namespace
