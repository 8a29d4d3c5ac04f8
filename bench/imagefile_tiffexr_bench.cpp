// TIFF and OpenEXR decode of a 4096 x 4096 file through LoadImageFile, against the bare library
// decoding the same file into memory, from warm and cold starts. Goal: at most 1.10 times the bare
// decode. Both sides get fresh memory for every decode, as a load does; each file comes as a
// photograph-like picture and as a ramp so regular that decompression is little more than copying.
#include <ImfFrameBuffer.h>
#include <ImfInputFile.h>
#include <ImfRgbaFile.h>
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <memory>

#include "bench/imagefile_bench_files.h"
#include "bench/imagefile_bench_support.h"
#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/load_image_file.h"

namespace {

constexpr int kSide = benchfiles::side;
constexpr size_t kPixels = benchfiles::pixels;

// The files are written before any timing starts.
const bool filesWritten = !benchfiles::tiffPhoto().empty() && !benchfiles::tiffLzwPhoto().empty() &&
                          !benchfiles::tiffRamp().empty() && !benchfiles::exrPhoto().empty() &&
                          !benchfiles::exrRamp().empty();

// libtiff alone: every strip into one buffer of the file's 3 bytes a pixel (the sink keeps 4). A
// strip that decodes short fails the run, so the figure is that of the whole image.
void BareLibtiffStrips(benchmark::State& state, const std::string& (*path)(), Memory memory, Start start = Start::warm) {
  for (auto _ : state) {
    waitForStart(state, start);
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
void BareOpenExrHalf(benchmark::State& state, const std::string& (*path)(), Memory memory, Start start = Start::warm) {
  for (auto _ : state) {
    waitForStart(state, start);
    const FreshBuffer pixels(kPixels * sizeof(Imf::Rgba), memory);
    Imf::RgbaInputFile file(path().c_str(), 0);
    file.setFrameBuffer(pixels.as<Imf::Rgba>(), 1, kSide);
    file.readPixels(0, kSide - 1);
    benchmark::DoNotOptimize(pixels.as<Imf::Rgba>());
  }
}

// OpenEXR alone into float RGBA, 16 bytes a pixel as the sink keeps them; the library converts.
void BareOpenExrFloat(benchmark::State& state, const std::string& (*path)(), Memory memory, Start start = Start::warm) {
  for (auto _ : state) {
    waitForStart(state, start);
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

BENCHMARK_CAPTURE(BareLibtiffStrips, photo_plain, benchfiles::tiffPhoto, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, photo_large_pages, benchfiles::tiffPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_photo, benchfiles::tiffPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, ramp_plain, benchfiles::tiffRamp, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, ramp_large_pages, benchfiles::tiffRamp, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_ramp, benchfiles::tiffRamp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrHalf, photo_large_pages, benchfiles::exrPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, photo_plain, benchfiles::exrPhoto, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, photo_large_pages, benchfiles::exrPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileIntoFloat, exr_photo, benchfiles::exrPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrHalf, ramp_large_pages, benchfiles::exrRamp, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, ramp_plain, benchfiles::exrRamp, Memory::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOpenExrFloat, ramp_large_pages, benchfiles::exrRamp, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileIntoFloat, exr_ramp, benchfiles::exrRamp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibtiffStrips, lzw_photo_large_pages, benchfiles::tiffLzwPhoto, Memory::largePages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_lzw_photo, benchfiles::tiffLzwPhoto)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BareLibtiffStrips, photo_large_pages_cold, benchfiles::tiffPhoto, Memory::largePages, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_photo_cold, benchfiles::tiffPhoto, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(BareLibtiffStrips, lzw_photo_large_pages_cold, benchfiles::tiffLzwPhoto, Memory::largePages, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, tiff_lzw_photo_cold, benchfiles::tiffLzwPhoto, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(BareOpenExrFloat, photo_large_pages_cold, benchfiles::exrPhoto, Memory::largePages, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(LoadImageFileIntoFloat, exr_photo_cold, benchfiles::exrPhoto, Start::cold)->Apply(coldStarts);
