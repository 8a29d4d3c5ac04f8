// The mip-mapped bitmap buffer of one pixel type: level 0 filled by a loader or texel by texel, coarser
// levels built from finer ones when a lookup first needs them, under the buffer's own lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/bmp_float_buf.h"
#include "bitmaps/mip_level_chain.h"
#include "bitmaps/mip_level_reduce.h"
#include "bitmaps/mip_map_pixel_traits.h"
#include "bitmaps/texture_lookup.h"
#include "imagefile/img_info.h"
#include "imagefile/load_image_file.h"
#include "runtime/critical_section.h"

namespace KUtils {

// The answer of a buffer without storage; (0, 0, 0, 0) is the answer outside the data window.
constexpr AColor noDataColor(0.0f, 0.0f, 0.0f, -1e18f);

}  // namespace KUtils

// Keeps level 0 in `level0` and each coarser level in `coarserLevels`. buildLevels fills the
// coarser levels lazily under `lock`, and the `levelBuilt` flags publish each finished level to
// readers through release and acquire. A new size or a load resets the chain to one level;
// prepareLevels widens it to the full mip chain.
template <class T>
class MipMapBmpBuf final : public KUtils::MipMapBmpFloatBuf {
  using AColor = KUtils::AColor;
  using Level = KUtils::Array2D<T>;
  using Traits = KUtils::MipMapPixelTraits<T>;

 public:
  MipMapBmpBuf() = default;
  ~MipMapBmpBuf() override { freeData(); }

  // Also resets the chain to zero levels, so numLevels reports 0 and every coarser level is
  // dropped.
  void freeData() override {
    level0.freeData();
    bufWidth = bufHeight = 0;
    makeChain({});
  }

  // The same size returns at once and keeps the texels and any built levels; any other size frees
  // everything first.
  bool setSize(int newWidth, int newHeight) override {
    if (newWidth == bufWidth && newHeight == bufHeight)
      return true;
    freeData();
    if (!level0.setSize(newWidth, newHeight) || !level0.allocate()) {
      // The recorded size goes back to 0 x 0, so the buffer stays empty and a later setSize can
      // still succeed.
      level0.setSize(0, 0);
      return false;
    }
    bufWidth = newWidth;
    bufHeight = newHeight;
    setFullWindows();
    // Only level 0 exists until prepareLevels sizes the rest of the chain.
    makeChain({{newWidth, newHeight}});
    return true;
  }

  KUtils::ErrorChain loadFromFile(const char* path, const char* colorLayerName, const char* alphaLayerName, int,
                                  bool useWindows) override {
    // LoadImageFile writes straight into level0 and fills info with the size and windows that
    // loadWith then adopts.
    return loadWith([&](ImgInfo& info) { return LoadImageFile(path, colorLayerName, alphaLayerName, level0, &info); },
                    useWindows);
  }

  // Fills level 0 through load(info), which reads a file into finestLevel(); on an error the buffer is
  // left empty. With useWindows the file's windows are kept when it has a data window.
  template <class Loader>
  KUtils::ErrorChain loadWith(Loader load, bool useWindows) {
    ImgInfo info;
    KUtils::ErrorChain error = load(info);
    if (error.isError()) {
      freeData();
      return error;
    }
    // The size comes from what the loader reported in info.
    bufWidth = info.width;
    bufHeight = info.height;
    bufDivisor = 1.0f;
    // A 0 x 0 data window counts as absent, and the full windows are used instead.
    if (useWindows && (info.dataWindow.width != 0 || info.dataWindow.height != 0)) {
      dataWindow = info.dataWindow;
      displayWindow = info.displayWindow;
    } else {
      setFullWindows();
    }
    makeChain({{bufWidth, bufHeight}});
    return KUtils::ErrorChain();
  }

  KUtils::ErrorChain loadFromPixels(const void* pixels, int newWidth, int newHeight) override {
    // A null pointer fails before freeData runs, so the previous contents survive; a failed
    // allocation leaves the buffer empty.
    if (!pixels)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    freeData();
    if (!level0.setSize(newWidth, newHeight) || !level0.allocate()) {
      level0.setSize(0, 0);
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
    }
    // The pixels are read as T in row-major order. storeLoaded converts each one into its texel,
    // and what it returns feeds updateRange, so getRange reflects the loaded values.
    const T* source = static_cast<const T*>(pixels);
    for (int y = 0; y < newHeight; ++y)
      for (int x = 0; x < newWidth; ++x)
        level0.updateRange(Traits::storeLoaded(*level0.texel(x, y), *source++));
    bufDivisor = 1.0f;
    bufWidth = newWidth;
    bufHeight = newHeight;
    setFullWindows();
    makeChain({{newWidth, newHeight}});
    return KUtils::ErrorChain();
  }

  void alphaFromIntensity() override {
    // Only types whose traits store alpha take part. A single texel with alpha below 0.999999
    // leaves the whole picture unchanged.
    if (level0.isEmpty() || !Traits::storesAlpha)
      return;
    for (int y = 0; y < bufHeight; ++y)
      for (int x = 0; x < bufWidth; ++x)
        if (level0.texel(x, y)->getColor().a < 0.999999f)
          return;  // the picture has an alpha channel of its own
    for (int y = 0; y < bufHeight; ++y)
      for (int x = 0; x < bufWidth; ++x) {
        AColor color = level0.texel(x, y)->getColor();
        // Weighted luminance: pure red gives 0.3, which 8-bit texels store as 76/255.
        color.a = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
        level0.setPixelRGBA(x, y, color);
      }
  }

  void prepareLevels() override {
    // Does nothing on an empty buffer or when the chain already has more than one level. makeChain
    // marks only level 0 built, so no coarser texels are computed here.
    if (level0.isEmpty() || levelCount > 1)
      return;
    makeChain(KUtils::mipLevelSizes(bufWidth, bufHeight));
  }

  AColor lookupNearest(float u, float v, int wrapMode) override {
    if (level0.isEmpty())
      return KUtils::noDataColor;
    const KUtils::WrapAxes axes = KUtils::wrapAxes(wrapMode);
    // dataPosition places (u, v) in level-0 texel space and wraps when wrapMode is non-zero; a
    // point outside the data window gives transparent black.
    const KUtils::DataPosition position = KUtils::dataPosition(u, v, wrapMode != 0, displayWindow, dataWindow);
    if (!position.inside)
      return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    const int ix = KUtils::wrapIndex(static_cast<int>(std::floor(position.x)), bufWidth, axes.repeatU);
    const int iy = KUtils::wrapIndex(static_cast<int>(std::floor(position.y)), bufHeight, axes.repeatV);
    const AColor color = decoded(level0, ix, iy);
    // Only nearest lookups divide by bufDivisor.
    return AColor(color.r / bufDivisor, color.g / bufDivisor, color.b / bufDivisor, color.a / bufDivisor);
  }

  // Always reads level 0, filtered with the current filter mode.
  AColor lookupFiltered(float u, float v, int wrapMode) override { return lookupAtLevel(0, u, v, wrapMode); }

  AColor lookupFilteredDeriv(float u, float v, float du, float dv, int wrapMode) override {
    // Needs the full chain: before prepareLevels there is one level and the answer is noDataColor.
    // footprintLevel turns the footprint into a fractional level, and blendLevels mixes the
    // lookups of the levels around it.
    if (level0.isEmpty() || levelCount < 2)
      return KUtils::noDataColor;
    return KUtils::blendLevels(KUtils::footprintLevel(bufWidth, bufHeight, du, dv), levelCount,
                               [&](int level) { return lookupAtLevel(level, u, v, wrapMode); });
  }

  int width() override { return bufWidth; }
  int height() override { return bufHeight; }
  float divisor() override { return bufDivisor; }
  void getRange(AColor& minimum, AColor& maximum) override { level0.getRange(minimum, maximum); }
  // Writes level 0 only. Coarser levels are built from it once and are not refreshed by later
  // writes, so fill level 0 before the first lookup that needs them.
  void setTexel(int x, int y, const AColor& color) override { level0.setPixelRGBA(x, y, color); }
  AColor getTexel(int x, int y) override { return decoded(level0, x, y); }

  // Counts width * height * sizeof(T) for each level whose array exists and has storage, so
  // coarser levels count only once built. A prepared 4 x 4 buffer reports 16 texels, and 21 after
  // level 2 is built (with level 1 on the way).
  int64_t memUsage() override {
    int64_t bytes = 0;
    for (int l = 0; l < levelCount; ++l)
      if (Level* level = levelArray(l); level && !level->isEmpty())
        bytes += int64_t(widths[size_t(l)]) * heights[size_t(l)] * int64_t(sizeof(T));
    return bytes;
  }

  int numLevels() override { return levelCount; }
  // These pointers address vectors that makeChain rebuilds, so they go stale after a new size, a
  // load, freeData or a chain-widening prepareLevels.
  const int* levelTexelCounts() override { return texelCounts.data(); }
  const int* levelWidths() override { return widths.data(); }
  const int* levelHeights() override { return heights.data(); }

  AColor levelTexel(int x, int y, int level) override {
    // A level outside the chain, or one whose storage could not be had, answers zero. Building
    // level N first builds every finer level it needs.
    if (level < 0 || level >= levelCount || level0.isEmpty() || !ensureBuilt(level))
      return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    return decoded(*levelArray(level), x, y);
  }

  // Mode 3 is replaced by the pixel type's own choice, Traits::filterModeThree; other modes are
  // kept as given.
  void setFilterMode(int mode) override { filterMode = mode == 3 ? Traits::filterModeThree : mode; }

  // The windows a loader took from the file; both span the picture otherwise.
  const ImgWindow& getDataWindow() const { return dataWindow; }
  const ImgWindow& getDisplayWindow() const { return displayWindow; }
  Level& finestLevel() { return level0; }

 private:
  static AColor decoded(Level& level, int x, int y) {
    const T* texel = level.texel(x, y);
    // A null texel pointer reads as (0, 0, 0, 0).
    return texel ? texel->getColor() : AColor(0.0f, 0.0f, 0.0f, 0.0f);
  }

  void setFullWindows() {
    displayWindow.set(0, 0, bufWidth, bufHeight);
    dataWindow = displayWindow;
  }

  // Replaces the per-level arrays with one entry per size; only level 0 counts as built.
  void makeChain(const std::vector<KUtils::MipLevelSize>& sizes) {
    // An empty list gives zero levels; texelCounts[l] is widths[l] * heights[l].
    levelCount = static_cast<int>(sizes.size());
    widths.clear(), heights.clear(), texelCounts.clear();
    for (const KUtils::MipLevelSize& size : sizes) {
      widths.push_back(size.width);
      heights.push_back(size.height);
      texelCounts.push_back(size.width * size.height);
    }
    // Clearing frees every coarser level of the previous chain; the resized entries start null.
    coarserLevels.clear();
    coarserLevels.resize(sizes.size());
    // std::atomic cannot be moved, so the flags live in a fresh array rather than a vector. Entry
    // 0 starts set because level 0 is level0 itself.
    levelBuilt = std::make_unique<std::atomic<int>[]>(sizes.size());
    for (size_t l = 0; l < sizes.size(); ++l)
      levelBuilt[l].store(l == 0 ? 1 : 0, std::memory_order_relaxed);
  }

  // Coarser entries stay null until buildLevels creates them.
  Level* levelArray(int level) { return level == 0 ? &level0 : coarserLevels[size_t(level)].get(); }

  // True once the level is valid, building it (and the finer ones it needs) first.
  bool ensureBuilt(int level) {
    // Once a level is published, the acquire load skips the lock. buildLevels rechecks each flag
    // under the lock, so two threads racing here do not build the same level twice.
    if (!levelBuilt[size_t(level)].load(std::memory_order_acquire))
      buildLevels(level);
    // Rereads the flag: a failed allocation leaves it 0, and the caller then gets false.
    return levelBuilt[size_t(level)].load(std::memory_order_acquire) != 0;
  }

  void buildLevels(int upTo) {
    lock.enter();
    // The guard releases the lock on every return, including the early one when storage fails.
    struct Leave {
      KUtils::CriticalSection& section;
      ~Leave() { section.leave(); }
    } leave{lock};
    // Levels are built in order from 1, each from the one before it, so the source of level l is
    // always complete.
    for (int l = 1; l <= upTo; ++l) {
      if (levelBuilt[size_t(l)].load(std::memory_order_relaxed))
        continue;
      std::unique_ptr<Level>& target = coarserLevels[size_t(l)];
      if (!target)
        target = std::make_unique<Level>();
      // Without storage the level stays unbuilt and the next lookup that needs it tries again.
      if (!target->setSize(widths[size_t(l)], heights[size_t(l)]) || !target->allocate())
        return;
      Level& source = *levelArray(l - 1);
      KUtils::reduceLevel(
          widths[size_t(l - 1)], heights[size_t(l - 1)], widths[size_t(l)], heights[size_t(l)],
          [&source](int x, int y) { return decoded(source, x, y); },
          [&target](int x, int y, const AColor& color) { target->setPixelRGBA(x, y, color); });
      // This release pairs with the acquire in ensureBuilt, so a reader that sees the flag also
      // sees the texels.
      levelBuilt[size_t(l)].store(1, std::memory_order_release);
    }
  }

  AColor lookupAtLevel(int level, float u, float v, int wrapMode) {
    if (level0.isEmpty() || levelCount == 0)
      return KUtils::noDataColor;
    // A level beyond the chain reads the coarsest level; a negative level reads level 0.
    level = std::clamp(level, 0, levelCount - 1);
    const KUtils::WrapAxes axes = KUtils::wrapAxes(wrapMode);
    const KUtils::DataPosition position = KUtils::dataPosition(u, v, wrapMode != 0, displayWindow, dataWindow);
    if (!position.inside)
      return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    // A level whose storage could not be had gives way to the nearest finer level that was built.
    while (level > 0 && !ensureBuilt(level))
      --level;
    // The filter comes from the pixel type's settings for the current filterMode.
    const int filter = Traits::filterSetting().filterFor(filterMode);
    Level& texels = *levelArray(level);
    AColor color = KUtils::filteredAtLevel(position, dataWindow, widths[size_t(level)], heights[size_t(level)], axes,
                                           filter, [&texels](int i, int j) { return decoded(texels, i, j); });
    // For types whose traits ask for it, any filter other than bilinear has red, green and blue
    // clamped to 0..1, because sharper kernels overshoot at steps; alpha is left as it is.
    if (filter != KUtils::FILTER_BILINEAR && Traits::limitsSharpFilters) {
      color.r = std::clamp(color.r, 0.0f, 1.0f);
      color.g = std::clamp(color.g, 0.0f, 1.0f);
      color.b = std::clamp(color.b, 0.0f, 1.0f);
    }
    return color;
  }

  Level level0;
  int bufWidth = 0;
  int bufHeight = 0;
  // Each load and loadFromPixels set it to 1; only lookupNearest divides by it.
  float bufDivisor = 1.0f;
  // 0 when empty, 1 after setSize or a load, and the full chain after prepareLevels.
  int levelCount = 0;
  std::vector<int> texelCounts, widths, heights;
  std::vector<std::unique_ptr<Level>> coarserLevels;  // entry 0 stays null: level 0 is `level0`
  // One flag per level, non-zero once that level's texels are complete.
  std::unique_ptr<std::atomic<int>[]> levelBuilt;
  KUtils::CriticalSection lock{KUtils::CriticalSection::init};  // serialises level building
  // 0 until setFilterMode; lookups hand it to the pixel type's filter setting.
  int filterMode = 0;
  ImgWindow displayWindow;
  // Lookups outside this window answer (0, 0, 0, 0).
  ImgWindow dataWindow;
};
