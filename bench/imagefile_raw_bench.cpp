// Speed of the hand-written readers (BMP, Targa, SGI, Softimage PIC, Radiance HDR) on 4096 x 4096
// files, against plain reading of the same bytes. Each reader loads into a bitmap array (Load) and
// into a sink that only folds the pixels together (Decode), which shows what the parsing itself
// costs. Bytes per second count the file's bytes; pixels per second the image's. The run-length
// files hold runs of 16 equal pixels along each row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/bmp_reader.h"
#include "imagefile/byte_fixture.h"
#include "imagefile/hdr_reader.h"
#include "imagefile/pic_reader.h"
#include "imagefile/sgi_reader.h"
#include "imagefile/tga_reader.h"

namespace {

// Every file is 4096 x 4096, and each row holds 4096 / 16 = 256 runs of 16 equal pixels.
constexpr int kSide = 4096;
constexpr int kRun = 16;

// Constant across each run of 16 columns: x = 0 to 15 give one value, x = 16 adds 7. Masking to
// 0xFF keeps every sample a byte.
unsigned channel(int x, int y, int c) { return unsigned((x / kRun) * 7 + y * 3 + c * 50) & 0xFF; }

ByteFixture bmpFile() {
  ByteFixture f;
  const uint32_t rowBytes = kSide * 3;
  // The pixel offset 54 is the 14 bytes written here plus the 40 of the header on the next line.
  f.text("BM").le32(54 + rowBytes * kSide).le32(0).le32(54);
  f.le32(40).le32(kSide).le32(kSide).le16(1).le16(24).le32(0).le32(rowBytes * kSide).le32(0).le32(0).le32(0).le32(0);
  // Rows go from the bottom up, blue first. A row is 4096 * 3 = 12288 bytes, a multiple of 4, so
  // no padding is needed.
  for (int y = kSide - 1; y >= 0; --y)
    for (int x = 0; x < kSide; ++x)
      f.bytes({channel(x, y, 2), channel(x, y, 1), channel(x, y, 0)});
  return f;
}

ByteFixture tgaRunLengthFile() {
  ByteFixture f;
  // The rows that follow are written top to bottom, four bytes a pixel with alpha 0xFF.
  f.u8(0).u8(0).u8(10).fill(9, 0).le16(kSide).le16(kSide).u8(32).u8(0x20);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; x += kRun)
      f.u8(0x80 | (kRun - 1)).bytes({channel(x, y, 2), channel(x, y, 1), channel(x, y, 0), 0xFF});
  return f;
}

ByteFixture sgiRunLengthFile() {
  constexpr int channels = 3;
  ByteFixture f;
  // The fields before it take 12 bytes, so this pads the header to 512.
  f.be16(474).u8(1).u8(1).be16(3).be16(kSide).be16(kSide).be16(channels).fill(512 - 12, 0);
  // Each of the 256 runs takes a count and a value byte, plus a closing zero: 513 bytes a row.
  const uint32_t rowBytes = 2 * (kSide / kRun) + 1;
  // The data starts after the 512-byte header and two tables of 4-byte entries for every row of
  // every channel: the offsets, then the lengths.
  const uint32_t tables = 512 + 8 * kSide * channels;
  // Channel c, row r starts at tables + (c * 4096 + r) * 513, matching the order the rows are
  // written below.
  for (int c = 0; c < channels; ++c)
    for (int r = 0; r < kSide; ++r)
      f.be32(tables + (c * kSide + r) * rowBytes);
  for (int i = 0; i < kSide * channels; ++i)
    f.be32(rowBytes);
  for (int c = 0; c < channels; ++c)
    for (int r = 0; r < kSide; ++r) {
      for (int x = 0; x < kSide; x += kRun)
        f.u8(kRun).u8(channel(x, kSide - 1 - r, c));
      f.u8(0);
    }
  return f;
}

ByteFixture picRunLengthFile() {
  ByteFixture f;
  f.be32(0x5380F634).fill(84, 0).text("PICT").be16(kSide).be16(kSide).fill(8, 0).bytes({0, 8, 2, 0xE0});
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; x += kRun)
      f.u8(127 + kRun).bytes({channel(x, y, 0), channel(x, y, 1), channel(x, y, 2)});
  return f;
}

ByteFixture hdrRunLengthFile() {
  ByteFixture f;
  f.text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4096 +X 4096\n");
  for (int y = 0; y < kSide; ++y) {
    // Each scan line opens with 2, 2 and the width as two bytes, followed by the four planes in
    // turn, each as 256 runs.
    f.bytes({2, 2, kSide >> 8, kSide & 0xFF});
    for (int plane = 0; plane < 4; ++plane)
      for (int x = 0; x < kSide; x += kRun)
        f.u8(128 + kRun).u8(plane == 3 ? 128 : channel(x, y, plane));
  }
  return f;
}

struct BenchFile {
  std::string path;
  int64_t bytes;
};

// Each file is written once per run of the program.
const BenchFile& benchFile(const std::string& name, ByteFixture (*make)()) {
  // Caches by file name, so make() and the write run only on the first call. References stay valid
  // because map insertions move no elements.
  static std::map<std::string, BenchFile> files;
  auto found = files.find(name);
  if (found == files.end()) {
    const ByteFixture fixture = make();
    found = files.emplace(name, BenchFile{fixture.write(name), int64_t(fixture.size())}).first;
  }
  return found->second;
}

void reportRates(benchmark::State& state, const BenchFile& file) {
  state.SetBytesProcessed(state.iterations() * file.bytes);
  // A rate of iterations x 4096 x 4096 pixels, set beside the file's byte rate.
  state.counters["pixels"] =
      benchmark::Counter(double(state.iterations()) * kSide * kSide, benchmark::Counter::kIsRate);
}

// Keeps nothing but a fold of every pixel, so that the compiler cannot drop the decoding.
class FoldingSink : public ImgBuffer {
 public:
  // Accepting every size and allocation lets the reader go on without storing a pixel.
  bool setSize(int, int) override { return true; }
  bool allocate() override { return true; }
  void freeData() override {}
  // Adding x and y makes the fold depend on where each pixel lands, not only on its colour.
  void setPixelARGB(int x, int y, uint32_t colour) override { fold ^= colour + uint32_t(x) + uint32_t(y); }
  void setPixelRGBA(int x, int y, const KUtils::AColor& colour) override {
    fold ^= uint32_t(colour.r + colour.g + colour.b) + uint32_t(x) + uint32_t(y);
  }
  uint32_t fold = 0;
};

template <class Sink>
void loadBenchmark(benchmark::State& state, const char* name, ByteFixture (*make)(),
                   KUtils::ErrorChain (*load)(const char*, ImgBuffer&, ImgInfo*)) {
  const BenchFile& file = benchFile(name, make);
  // One sink serves every iteration.
  Sink sink;
  for (auto _ : state) {
    KUtils::ErrorChain result = load(file.path.c_str(), sink, nullptr);
    if (result.isError())
      state.SkipWithError("load failed");
  }
  reportRates(state, file);
}

void plainReadBenchmark(benchmark::State& state, const char* name, ByteFixture (*make)()) {
  const BenchFile& file = benchFile(name, make);
  // Reads in 1 MiB blocks until fread returns 0; summing the counts keeps the reads from being
  // dropped.
  std::vector<unsigned char> block(1 << 20);
  for (auto _ : state) {
    FILE* in = std::fopen(file.path.c_str(), "rb");
    size_t total = 0;
    while (size_t n = std::fread(block.data(), 1, block.size(), in))
      total += n;
    std::fclose(in);
    benchmark::DoNotOptimize(total);
  }
  reportRates(state, file);
}

// For each format, defines and registers a Load into a bitmap array, a Decode into FoldingSink and
// a PlainRead of the same file.
#define RAW_READER_BENCHMARKS(Format, Pixel, file, make, load)                                         \
  void BM_##Format##Load(benchmark::State& state) {                                                  \
    loadBenchmark<KUtils::Array2D<Pixel>>(state, file, make, load);                                  \
  }                                                                                                   \
  void BM_##Format##Decode(benchmark::State& state) { loadBenchmark<FoldingSink>(state, file, make, load); } \
  void BM_##Format##PlainRead(benchmark::State& state) { plainReadBenchmark(state, file, make); }     \
  BENCHMARK(BM_##Format##Load)->Unit(benchmark::kMillisecond);                                        \
  BENCHMARK(BM_##Format##Decode)->Unit(benchmark::kMillisecond);                                      \
  BENCHMARK(BM_##Format##PlainRead)->Unit(benchmark::kMillisecond)

RAW_READER_BENCHMARKS(Bmp24, KUtils::RGB32Bmp, "bench_4096.bmp", bmpFile, LoadBmpFile);
RAW_READER_BENCHMARKS(TgaRunLength32, KUtils::RGB32Bmp, "bench_4096.tga", tgaRunLengthFile, LoadTgaFile);
RAW_READER_BENCHMARKS(SgiRunLength, KUtils::RGB32Bmp, "bench_4096.rgb", sgiRunLengthFile, LoadSgiFile);
RAW_READER_BENCHMARKS(PicRunLength, KUtils::RGB32Bmp, "bench_4096.pic", picRunLengthFile, LoadPicFile);
// HDR loads into a float colour array; the other formats use 8-bit RGB.
RAW_READER_BENCHMARKS(HdrRunLength, KUtils::AColorBmp, "bench_4096.hdr", hdrRunLengthFile, LoadHdrFile);

}  // namespace
