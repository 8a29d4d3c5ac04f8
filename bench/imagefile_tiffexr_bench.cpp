// TIFF and OpenEXR decode of a 4096 x 4096 file through LoadImageFile, against the bare library
// decoding the same file into memory. Goal: at most 1.10 times the bare decode. Both sides get fresh
// memory for every decode, as a load does; each file comes as a photograph-like picture and as a
// ramp so regular that decompression is little more than copying.
#include <ImfFrameBuffer.h>
#include <ImfInputFile.h>
#include <ImfRgbaFile.h>
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/imagefile_bench_support.h"
#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/exr_test_writer.h"
#include "imagefile/load_image_file.h"
#include "imagefile/test_fixtures.h"
#include "imagefile/tiff_test_writer.h"

namespace {

constexpr int kSide = 4096;
constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;

const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> samples = photoLikeSamples(kSide);
  return samples;
}

// 8-bit RGB in deflate strips of 16 rows.
std::string writeTiff(const char* name, const TiffSampleFn& sample) {
  const std::string p = fixtures::tempPath(name);
  TiffFixture f;
  f.width = f.height = kSide;
  f.samplesPerPixel = 3;
  f.photometric = PHOTOMETRIC_RGB;
  f.compression = COMPRESSION_ADOBE_DEFLATE;
  f.rowsPerStrip = 16;
  writeTiffFixture(p.c_str(), f, sample);
  return p;
}

const std::string& tiffPhoto() {
  static const std::string path = writeTiff("bench_4096_photo.tif", [](uint32_t x, uint32_t y, int s) -> uint64_t {
    return photo()[(static_cast<size_t>(y) * kSide + x) * 3 + static_cast<size_t>(s)];
  });
  return path;
}

const std::string& tiffRamp() {
  static const std::string path = writeTiff("bench_4096_ramp.tif", [](uint32_t x, uint32_t y, int s) -> uint64_t {
    const uint32_t noise = ((x * 2654435761u) ^ (y * 40503u) ^ static_cast<uint32_t>(s)) >> 28;
    return (x / 16 + y / 16 + static_cast<uint32_t>(s) * 40 + noise) & 0xFF;
  });
  return path;
}

// Half RGBA scan lines with ZIP compression (the library's default).
const std::string& exrPhoto() {
  static const std::string path = [] {
    const std::string p = fixtures::tempPath("bench_4096_photo.exr");
    writeScanlineExr(p, Imf::Header(kSide, kSide), [](int x, int y, int) {
      const uint8_t* s = &photo()[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 3];
      return Imf::Rgba(s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, 1.0f);
    });
    return p;
  }();
  return path;
}

const std::string& exrRamp() {
  static const std::string path = [] {
    const std::string p = fixtures::tempPath("bench_4096_ramp.exr");
    writeScanlineExr(p, Imf::Header(kSide, kSide), [](int x, int y, int) {
      return Imf::Rgba(static_cast<float>(x & 255) / 64.0f, static_cast<float>(y & 255) / 64.0f, 0.5f, 1.0f);
    });
    return p;
  }();
  return path;
}

// The files are written before any timing starts.
const bool filesWritten = !tiffPhoto().empty() && !tiffRamp().empty() && !exrPhoto().empty() && !exrRamp().empty();

// libtiff alone: every strip into one buffer of the file's 3 bytes a pixel (the sink keeps 4). A
// strip that decodes short fails the run, so the figure is that of the whole image.
void BareLibtiffStrips(benchmark::State& state, const std::string& (*path)(), Memory memory) {
  for (auto _ : state) {
    const size_t size = kPixels * 3;
    const FreshBuffer pixels(size, memory);
    TIFF* tif = TIFFOpen(path().c_str(), "r");
    const tmsize_t stripSize = TIFFStripSize(tif);
    size_t decoded = 0;
    for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
      const tmsize_t n = TIFFReadEncodedStrip(tif, strip, pixels.as<uint8_t>() + strip * static_cast<size_t>(stripSize), stripSize);
      decoded += n > 0 ? static_cast<size_t>(n) : 0;
    }
    TIFFClose(tif);
    if (decoded != size)
      state.SkipWithError("libtiff decoded less than the image");
    benchmark::DoNotOptimize(pixels.as<uint8_t>());
  }
}

// OpenEXR's RGBA interface alone, as the reader uses it: half pixels, 8 bytes each.
void BareOpenExrHalf(benchmark::State& state, const std::string& (*path)(), Memory memory) {
  for (auto _ : state) {
    const FreshBuffer pixels(kPixels * sizeof(Imf::Rgba), memory);
    Imf::RgbaInputFile file(path().c_str(), 0);
    file.setFrameBuffer(pixels.as<Imf::Rgba>(), 1, kSide);
    file.readPixels(0, kSide - 1);
    benchmark::DoNotOptimize(pixels.as<Imf::Rgba>());
  }
}

// OpenEXR alone into float RGBA, 16 bytes a pixel as the sink keeps them; the library converts.
void BareOpenExrFloat(benchmark::State& state, const std::string& (*path)(), Memory memory) {
  for (auto _ : state) {
    const FreshBuffer buffer(kPixels * 4 * sizeof(float), memory);
    float* pixels = buffer.as<float>();
    Imf::InputFile file(path().c_str(), 0);
    Imf::FrameBuffer frame;
    const char* names[] = {"R", "G", "B", "A"};
    for (int c = 0; c < 4; ++c)
      frame.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(pixels + c), 4 * sizeof(float),
                                        4 * sizeof(float) * kSide, 1, 1, c == 3 ? 1.0 : 0.0));
    file.setFrameBuffer(frame);
    file.readPixels(0, kSide - 1);
    benchmark::DoNotOptimize(pixels);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BareLibtiffStrips, photo_plain, tiffPhoto, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, photo_large_pages, tiffPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_photo, tiffPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, ramp_plain, tiffRamp, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, ramp_large_pages, tiffRamp, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_ramp, tiffRamp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrHalf, photo_large_pages, exrPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, photo_plain, exrPhoto, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, photo_large_pages, exrPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileIntoFloat, exr_photo, exrPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrHalf, ramp_large_pages, exrRamp, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, ramp_plain, exrRamp, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, ramp_large_pages, exrRamp, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileIntoFloat, exr_ramp, exrRamp)->Unit(benchmark::kMillisecond);
