// Speed of the PSD reader: the merged image of a 4096 x 4096 RGB file (raw and run-length) against plain
// reading of the same bytes, and a group of 16 layers on 2048 x 2048 with a mix of blend modes, masks and
// opacities, composited by LoadPsdFile (decoding included) and by the compositing step alone. Bytes per second
// count the file's bytes. The run-length data holds runs of 16 equal samples along each row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/psd_reader.h"
#include "imagefile/psd_test_writer.h"
#include "imagefile/test_fixtures.h"

namespace {

constexpr int kRun = 16;

uint8_t sample(int x, int y, int c, int seed) { return uint8_t((x / kRun) * 7 + y * 3 + c * 50 + seed * 29); }

psdtest::Bytes plane(int side, int c, int seed) {
  psdtest::Bytes bytes(std::size_t(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      bytes[std::size_t(y) * side + x] = sample(x, y, c, seed);
  return bytes;
}

std::string writeMerged(uint16_t compression) {
  constexpr int side = 4096;
  psdtest::Document document;
  document.width = document.height = side;
  document.compositeCompression = compression;
  for (int c = 0; c < 3; ++c)
    document.composite.push_back(plane(side, c, 0));
  std::string path = fixtures::tempPath(compression ? "bench-4096-packbits.psd" : "bench-4096-raw.psd");
  fixtures::writeBytes(path, document.bytes());
  return path;
}

const std::string& rawPath() {
  static const std::string path = writeMerged(0);
  return path;
}

const std::string& packBitsPath() {
  static const std::string path = writeMerged(1);
  return path;
}

// Sixteen full-canvas layers in the top-level group "G", each with its own blend mode and opacity, every fourth
// with a mask and every fifth in a pass-through group.
const std::string& layeredPath() {
  static const std::string path = [] {
    constexpr int side = 2048;
    const char* keys[] = {"norm", "mul ", "scrn", "over", "sLit", "hLit", "diff", "lum ",
                          "dark", "lite", "idiv", "div ", "vLit", "pLit", "colr", "smud"};
    psdtest::Document document;
    document.width = document.height = side;
    document.layers.push_back(psdtest::groupEnd());
    for (int i = 0; i < 16; ++i) {
      psdtest::Layer layer;
      layer.bottom = layer.right = side;
      layer.blendKey = keys[i];
      layer.opacity = uint8_t(255 - i * 8);
      const int16_t ids[4] = {-1, 0, 1, 2};
      for (int c = 0; c < 4; ++c)
        layer.channels.push_back(psdtest::packBitsChannel(ids[c], plane(side, c, i), side));
      if (i % 4 == 3) {
        layer.hasMask = true;
        layer.mask = {0, 0, side, side / 2, 255, 0, 20};
        psdtest::Bytes maskSamples(std::size_t(side) * (side / 2));
        for (std::size_t p = 0; p < maskSamples.size(); ++p)
          maskSamples[p] = uint8_t(p / kRun);
        layer.channels.push_back(psdtest::packBitsChannel(-2, maskSamples, side / 2));
      }
      if (i % 5 == 4)
        document.layers.push_back(psdtest::groupEnd());
      document.layers.push_back(std::move(layer));
      if (i % 5 == 4)
        document.layers.push_back(psdtest::groupLayer(u"P", "pass", 200));
    }
    document.layers.push_back(psdtest::groupLayer(u"G"));
    std::string p = fixtures::tempPath("bench-2048-16-layers.psd");
    fixtures::writeBytes(p, document.bytes());
    return p;
  }();
  return path;
}

int64_t fileSize(const std::string& path) { return int64_t(fixtures::readBytes(path).size()); }

void PsdPlainRead(benchmark::State& state, const std::string& (*path)()) {
  const int64_t size = fileSize(path());
  std::vector<char> buffer(static_cast<std::size_t>(size));
  for (auto _ : state) {
    std::FILE* file = std::fopen(path().c_str(), "rb");
    std::size_t read = file ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
    if (file)
      std::fclose(file);
    if (int64_t(read) != size)
      state.SkipWithError("the file could not be read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void PsdLoad(benchmark::State& state, const std::string& (*path)(), const char* colorName) {
  const int64_t size = fileSize(path());
  for (auto _ : state) {
    KUtils::Array2D<KUtils::RGB32Bmp> sink;
    if (LoadPsdFile(path().c_str(), colorName, "Default", sink, nullptr).isError())
      state.SkipWithError("the file did not load");
    benchmark::DoNotOptimize(sink.texel(0, 0));
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// The compositing step alone: the file is read outside the timing.
void PsdCompositeSixteenLayers(benchmark::State& state) {
  const CodePointString group = CodePointString::fromAscii("G");
  const CodePointString alpha = CodePointString::fromAscii("Default");
  for (auto _ : state) {
    state.PauseTiming();
    PsdDocument document(std::fopen(layeredPath().c_str(), "rb"));
    if (document.read(group) != psdOk)
      state.SkipWithError("the file did not read");
    state.ResumeTiming();
    if (document.composite(group, alpha) != psdOk)
      state.SkipWithError("the group did not composite");
    benchmark::DoNotOptimize(document.resultPixel(0, 0));
  }
}

}  // namespace

BENCHMARK_CAPTURE(PsdPlainRead, raw4096, rawPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PsdLoad, raw4096, rawPath, "Composite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PsdPlainRead, packbits4096, packBitsPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PsdLoad, packbits4096, packBitsPath, "Composite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PsdLoad, group16Layers2048, layeredPath, "G")->Unit(benchmark::kMillisecond);
BENCHMARK(PsdCompositeSixteenLayers)->Unit(benchmark::kMillisecond);
