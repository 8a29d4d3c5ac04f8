// A two-dimensional array of pixels stored in chunks, so that a large image needs no single huge
// allocation. It keeps the per-channel range of every colour written since the last allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "bitmaps/pixels/channel_range.h"
#include "bitmaps/pixels/chunk_memory.h"
#include "bitmaps/pixels/image_limits.h"
#include "bitmaps/pixels/img_buffer_ex.h"
#include "bitmaps/pixels/pixel_types.h"

namespace KUtils {

template <class T, int ChunkBytes = 0x100000>
class Array2D final : public ImgBufferEx<T> {
 public:
  static constexpr int chunkTexels = ChunkBytes / static_cast<int>(sizeof(T));

  Array2D() = default;
  ~Array2D() override { freeData(); }

  bool setSize(int newWidth, int newHeight) override {
    if (!imageSizeFits(newWidth, newHeight))
      return false;
    width = newWidth;
    height = newHeight;
    return true;
  }

  bool allocate() override {
    freeData();
    texelsPerChunk = chunkTexels;
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count == 0)
      return true;
    const int64_t chunkCount = (count + chunkTexels - 1) / chunkTexels;
    chunks = new (std::nothrow) T*[chunkCount]();
    if (!chunks)
      return false;
    numChunks = static_cast<int>(chunkCount);
    storedTexels = count;
    // Chunks come in regions of eight large pages (sixteen 1 MiB chunks), which the system backs with
    // large pages; each chunk still holds its own run of texels. Fewer, larger regions spare the
    // mapping calls that make fresh memory dear, while no allocation grows with the image.
    for (int i = 0; i < numChunks; i += chunksPerRegion) {
      T* region = static_cast<T*>(allocateZeroedChunk(regionBytes(i)));
      if (!region) {
        freeData();
        return false;
      }
      for (int j = i; j < i + chunksPerRegion && j < numChunks; ++j)
        chunks[j] = region + static_cast<int64_t>(j - i) * chunkTexels;
    }
    range.reset(1e18f, -1e18f);
    return true;
  }

  void freeData() override {
    if (chunks) {
      for (int i = 0; i < numChunks; i += chunksPerRegion)
        freeZeroedChunk(chunks[i]);
      delete[] chunks;
      chunks = nullptr;
    }
    numChunks = 0;
    texelsPerChunk = 0;
    storedTexels = 0;
  }

  void setPixelARGB(int x, int y, uint32_t argb) override {
    const AColor color = decodeARGB(argb);
    if (T* target = texel(x, y)) {
      target->setPacked(argb, color);
      range.widen(color);
    }
  }

  void setPixelRGBA(int x, int y, const AColor& color) override {
    if (T* target = texel(x, y)) {
      target->setColor(color);
      range.widen(color);
    }
  }

  // The row setters store what the per-pixel setters would, pixels outside the storage skipped alike,
  // and widen the shared range once per row.
  void setRowARGB(int x, int y, int count, const uint32_t* argb) override {
    SpanRange span;
    forEachStoredRun(x, y, count, [&](T* target, int first, int n) {
      storePackedRow(target, argb + first, n);
      span.includeARGB(argb + first, n);
    });
    range.widen(span.lowest, span.highest);
  }

  void setRowRGBA(int x, int y, int count, const AColor* colors) override {
    SpanRange span;
    forEachStoredRun(x, y, count, [&](T* target, int first, int n) {
      storeColorRow(target, colors + first, n);
      span.includeRow(colors + first, n);
    });
    range.widen(span.lowest, span.highest);
  }

  // 8-bit arrays hand out a row lying within one chunk: it holds the packed colours as they are stored.
  uint32_t* packedRowStorage(int y) override {
    if constexpr (std::is_same_v<T, RGB32Bmp>) {
      if (static_cast<unsigned>(y) >= static_cast<unsigned>(height) || width == 0)
        return nullptr;
      const int64_t first = static_cast<int64_t>(y) * width, last = first + width - 1;
      if (last >= storedTexels || first / chunkTexels != last / chunkTexels)
        return nullptr;
      return &chunks[first / chunkTexels][first % chunkTexels].argb;
    }
    return nullptr;
  }

  void packedRowStored(int x, int y, int count, const PackedBounds& bounds) override {
    SpanRange span;
    span.includeBounds(bounds);
    packedRowStored(x, y, count, span.lowest, span.highest);
  }
  void packedRowStored(int x, int y, int count, const AColor& lowest, const AColor& highest) override {
    if (!packedRowStorage(y) || x < 0 || count <= 0 || count > width - x)
      return;
    range.widen(lowest, highest);
  }

  void updateRange(const AColor& color) override { range.widen(color); }
  void getRange(AColor& minimum, AColor& maximum) override { range.get(minimum, maximum); }
  bool isEmpty() override { return chunks == nullptr; }

  T* texel(int x, int y) override {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(height))
      return nullptr;
    // The size may have been set anew since the storage was made: never index past the storage.
    const int64_t index = static_cast<int64_t>(y) * width + x;
    if (index >= storedTexels)
      return nullptr;
    return chunks[index / chunkTexels] + index % chunkTexels;
  }

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  int getNumChunks() const { return numChunks; }
  int getTexelsPerChunk() const { return texelsPerChunk; }

 private:
  // Calls store(texels, first, n) for each run of stored texels of the row span x .. x + count - 1 of
  // row y, a run ending at a chunk's end: `first` is the run's offset in the span.
  template <class Store>
  void forEachStoredRun(int x, int y, int count, Store store) {
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height))
      return;
    const int64_t begin = x > 0 ? x : 0;
    const int64_t end = static_cast<int64_t>(x) + count < width ? static_cast<int64_t>(x) + count : width;
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    int64_t index = rowStart + begin;
    const int64_t stop = rowStart + end < storedTexels ? rowStart + end : storedTexels;
    while (index < stop) {
      const int64_t offset = index % chunkTexels;
      const int64_t run = stop - index < chunkTexels - offset ? stop - index : chunkTexels - offset;
      store(chunks[index / chunkTexels] + offset, static_cast<int>(index - rowStart - x), static_cast<int>(run));
      index += run;
    }
  }

  static constexpr int largestRegionBytes = 8 * static_cast<int>(largePageBytes);
  static constexpr int chunksPerRegion = largestRegionBytes > ChunkBytes ? largestRegionBytes / ChunkBytes : 1;

  // The region from chunk `first` on; the last chunk holds only the texels still to place.
  size_t regionBytes(int first) const {
    const int64_t remaining = storedTexels - static_cast<int64_t>(first) * chunkTexels;
    const int64_t regionTexels = static_cast<int64_t>(chunksPerRegion) * chunkTexels;
    return static_cast<size_t>(remaining < regionTexels ? remaining : regionTexels) * sizeof(T);
  }

  int width = 0;
  int height = 0;
  int numChunks = 0;
  int texelsPerChunk = 0;
  T** chunks = nullptr;  // owned, as are the chunks
  int64_t storedTexels = 0;  // the storage's texel count; the size may change before it is freed
  ChannelRange range;
};

}  // namespace KUtils
