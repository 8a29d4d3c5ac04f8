// What the image-file benchmarks share: the picture they write in each format, the load through
// LoadImageFile, the fresh, untouched memory that a bare decode writes into, and the warm and cold starts.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/chunk_memory.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/load_image_file.h"

// A smooth picture with some grain, so that every format compresses it as it would a photograph:
// side x side pixels of 8-bit red, green, blue.
inline std::vector<uint8_t> photoLikeSamples(int side) {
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

// A warm start loads again at once, as a loop of loads does; a cold start first sits idle for a few
// seconds, untimed, as a renderer's process does before it loads its textures at render start. On
// virtual machines the memory a process gets after idling is dearer than the memory it just freed, and
// the cold start is the one a user meets.
enum class Start { warm, cold };

inline void waitForStart(benchmark::State& state, Start start) {
  if (start == Start::warm)
    return;
  state.PauseTiming();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  state.ResumeTiming();
}

// Cold starts take seconds each: a few loads are enough.
inline void coldStarts(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(3)->Unit(benchmark::kMillisecond);
}

// Decodes the file through LoadImageFile into a fresh array of the pixel type, as a texture load does.
template <class Pixel>
void LoadImageFileInto(benchmark::State& state, const std::string& (*path)(), Start start = Start::warm) {
  for (auto _ : state) {
    waitForStart(state, start);
    KUtils::Array2D<Pixel> sink;
    const KUtils::ErrorChain result = LoadImageFile(path().c_str(), "", "", sink, nullptr);
    if (result.isError())
      state.SkipWithError("the file did not load");
    benchmark::DoNotOptimize(sink.texel(0, 0));
  }
}

inline void LoadImageFileInto8Bit(benchmark::State& state, const std::string& (*path)(), Start start = Start::warm) {
  LoadImageFileInto<KUtils::RGB32Bmp>(state, path, start);
}
inline void LoadImageFileIntoFloat(benchmark::State& state, const std::string& (*path)(), Start start = Start::warm) {
  LoadImageFileInto<AColorEXR>(state, path, start);
}

// Where a bare decode writes: fresh memory for every decode, as a load's array is fresh. `plain` is
// what new gives, untouched until the library writes; `largePages` is got as the arrays get theirs,
// so that the two sides differ only in decoding and converting, not in the cost of fresh memory.
enum class Memory { plain, largePages };

class FreshBuffer {
 public:
  FreshBuffer(std::size_t bytes, Memory memory)
      : bytes(bytes), memory(memory),
        data(memory == Memory::plain ? ::operator new(bytes) : KUtils::allocateZeroedChunk(bytes)) {}
  FreshBuffer(const FreshBuffer&) = delete;
  FreshBuffer& operator=(const FreshBuffer&) = delete;
  ~FreshBuffer() {
    if (memory == Memory::plain)
      ::operator delete(data);
    else
      KUtils::freeZeroedChunk(data);
  }

  template <class T>
  T* as() const {
    return static_cast<T*>(data);
  }

 private:
  std::size_t bytes;
  Memory memory;
  void* data;
};
