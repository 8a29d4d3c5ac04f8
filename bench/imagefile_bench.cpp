// Decoding a 4096 x 4096 PNG and JPEG through LoadImageFile into an 8-bit array, against the bare
// library decoding the same file into memory. Goal: LoadImageFile within 1.10 times the bare decode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bitmaps/array2d.h"
#include "bitmaps/pixel_types.h"
#include "imagefile/load_image_file.h"
#include "imagefile/test_fixtures.h"

namespace {

constexpr int side = 4096;

// A smooth picture with some grain, so that both formats compress it as they would a photograph.
std::vector<uint8_t> photoLikeSamples() {
  std::vector<uint8_t> samples(static_cast<std::size_t>(side) * side * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>(noise >> 29) - 4;
      uint8_t* p = &samples[(static_cast<std::size_t>(y) * side + x) * 3];
      p[0] = static_cast<uint8_t>(std::min(255, std::max(0, x / 16 + grain)));
      p[1] = static_cast<uint8_t>(std::min(255, std::max(0, y / 16 + grain)));
      p[2] = static_cast<uint8_t>(std::min(255, std::max(0, (x + y) / 32 + grain)));
    }
  return samples;
}

const std::string& pngPath() {
  static const std::string path = [] {
    fixtures::PngImage image;
    image.width = image.height = side;
    image.colorType = PNG_COLOR_TYPE_RGB;
    image.rows = photoLikeSamples();
    const std::string p = fixtures::tempPath("bench-4096.png");
    fixtures::writePng(p, image);
    return p;
  }();
  return path;
}

const std::string& jpegPath() {
  static const std::string path = [] {
    fixtures::JpegImage image;
    image.width = image.height = side;
    image.samples = photoLikeSamples();
    image.quality = 90;
    const std::string p = fixtures::tempPath("bench-4096.jpg");
    fixtures::writeJpeg(p, image);
    return p;
  }();
  return path;
}

// The files are written before any timing starts.
const bool filesWritten = !pngPath().empty() && !jpegPath().empty();

void LoadImageFileInto8Bit(benchmark::State& state, const std::string& (*path)()) {
  for (auto _ : state) {
    KUtils::Array2D<KUtils::RGB32Bmp> sink;
    KUtils::ErrorChain result = LoadImageFile(path().c_str(), "", "", sink, nullptr);
    if (result.isError())
      state.SkipWithError("the file did not load");
    benchmark::DoNotOptimize(sink.texel(0, 0));
  }
}

// libpng alone with the same transforms, into one buffer.
bool bareDecodePng(const char* path, std::vector<png_byte>& pixels) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_packing(png);
  png_set_expand(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels.assign(rowBytes * height, 0);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

void BareLibpng(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<png_byte> pixels;
    if (!bareDecodePng(pngPath().c_str(), pixels))
      state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}

// libjpeg alone, one row per call as the reader reads, into one buffer.
void BareLibjpeg(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* file = std::fopen(jpegPath().c_str(), "rb");
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_stdio_src(&decompressor, file);
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    const std::size_t rowBytes = static_cast<std::size_t>(decompressor.output_width) * decompressor.output_components;
    std::vector<JSAMPLE> pixels(rowBytes * decompressor.output_height);
    while (decompressor.output_scanline < decompressor.output_height) {
      JSAMPROW row = pixels.data() + decompressor.output_scanline * rowBytes;
      jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
}

}  // namespace

BENCHMARK(BareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, png, pngPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, jpeg, jpegPath)->Unit(benchmark::kMillisecond);
