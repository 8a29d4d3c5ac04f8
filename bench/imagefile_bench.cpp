// Decoding a 4096 x 4096 PNG and JPEG through LoadImageFile into an 8-bit array, against the bare
// library decoding the same file into memory, from warm and cold starts. Goal: LoadImageFile within
// 1.10 times the bare decode.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/imagefile_bench_files.h"
#include "bench/imagefile_bench_support.h"
#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/load_image_file.h"

namespace {

using benchfiles::side;

// How many bytes a pixel the bare decodes write: the file's 3, or the sink's 4, the fresh memory a
// load pays for, which is most of a load's cost from a cold start.
enum class PixelBytes { file, sink };

// libpng alone with the same transforms, into one buffer of the file's 3 bytes a pixel or, with a
// filler byte, the sink's 4.
bool bareDecodePng(const char* path, Memory memory, PixelBytes bytes, std::unique_ptr<FreshBuffer>& pixels) {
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
  if (bytes == PixelBytes::sink)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels = std::make_unique<FreshBuffer>(rowBytes * height, memory);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = pixels->as<png_byte>() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

void BareLibpng(benchmark::State& state, Memory memory, PixelBytes bytes, Start start) {
  for (auto _ : state) {
    waitForStart(state, start);
    std::unique_ptr<FreshBuffer> pixels;
    if (!bareDecodePng(benchfiles::png().c_str(), memory, bytes, pixels))
      state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(pixels->as<png_byte>());
  }
}

// libjpeg alone, one row per call as the reader reads, into one buffer of 3 bytes a pixel or, as
// libjpeg-turbo's BGRA output, the sink's 4.
void BareLibjpeg(benchmark::State& state, Memory memory, PixelBytes bytes, Start start) {
  for (auto _ : state) {
    waitForStart(state, start);
    std::FILE* file = std::fopen(benchfiles::jpeg().c_str(), "rb");
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_stdio_src(&decompressor, file);
    jpeg_read_header(&decompressor, TRUE);
    if (bytes == PixelBytes::sink)
      decompressor.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&decompressor);
    const std::size_t rowBytes = static_cast<std::size_t>(decompressor.output_width) * decompressor.output_components;
    const FreshBuffer pixels(rowBytes * decompressor.output_height, memory);
    while (decompressor.output_scanline < decompressor.output_height) {
      JSAMPROW row = pixels.as<JSAMPLE>() + decompressor.output_scanline * rowBytes;
      jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.as<JSAMPLE>());
  }
}

// What no decode avoids: fresh memory for the image, written once through the cache. A bare decode
// writes 3 bytes a pixel into one buffer, a load 4 into an 8-bit array; the difference of the two is
// the least a load can cost beyond the bare decode, the whole of it for a file that decodes almost for
// free.
void FreshMemoryWritten(benchmark::State& state, Start start) {
  const std::size_t bytes = static_cast<std::size_t>(side) * side * 3;
  for (auto _ : state) {
    waitForStart(state, start);
    const FreshBuffer pixels(bytes, Memory::largePages);
    uint32_t* words = pixels.as<uint32_t>();
    for (std::size_t i = 0; i < bytes / 4; ++i)
      words[i] = static_cast<uint32_t>(i);
    benchmark::DoNotOptimize(words);
  }
}

void FreshArrayWritten(benchmark::State& state, Start start) {
  for (auto _ : state) {
    waitForStart(state, start);
    KUtils::Array2D<KUtils::RGB32Bmp> array;
    if (!array.setSize(side, side) || !array.allocate())
      state.SkipWithError("no storage");
    for (int y = 0; y < side; ++y) {
      uint32_t* row = array.packedRowStorage(y);
      for (int x = 0; x < side; ++x)
        row[x] = static_cast<uint32_t>(x);
    }
    benchmark::DoNotOptimize(array.texel(0, 0));
  }
}

// The files are written before any timing starts.
const bool filesWritten = !benchfiles::png().empty() && !benchfiles::jpeg().empty();

}  // namespace

BENCHMARK_CAPTURE(FreshMemoryWritten, warm, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FreshArrayWritten, warm, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibpng, plain, Memory::plain, PixelBytes::file, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibpng, large_pages, Memory::largePages, PixelBytes::file, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibpng, large_pages_4_bytes, Memory::largePages, PixelBytes::sink, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, png, benchfiles::png, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibjpeg, plain, Memory::plain, PixelBytes::file, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibjpeg, large_pages, Memory::largePages, PixelBytes::file, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareLibjpeg, large_pages_4_bytes, Memory::largePages, PixelBytes::sink, Start::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, jpeg, benchfiles::jpeg, Start::warm)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(FreshMemoryWritten, cold, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(FreshArrayWritten, cold, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(BareLibpng, large_pages_cold, Memory::largePages, PixelBytes::file, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(BareLibpng, large_pages_4_bytes_cold, Memory::largePages, PixelBytes::sink, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, png_cold, benchfiles::png, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(BareLibjpeg, large_pages_cold, Memory::largePages, PixelBytes::file, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(BareLibjpeg, large_pages_4_bytes_cold, Memory::largePages, PixelBytes::sink, Start::cold)->Apply(coldStarts);
BENCHMARK_CAPTURE(LoadImageFileInto8Bit, jpeg_cold, benchfiles::jpeg, Start::cold)->Apply(coldStarts);
