/*
 * Serves texture lookups for OpenEXR pictures along one of two paths chosen at load time. A
 * scan-line file, or a tiled mip-mapped file when no tile cache was given, is read whole into
 * scanlines, and calls are forwarded there. A tiled mip-mapped file with a tile cache keeps only
 * its header facts in file. It builds one TiledArray2D per level on first use and registers that
 * level's tiles with the cache, so texels arrive on demand. loadFromFile must run first;
 * prepareLevels then widens the tiled chain from level 0 to the file's levels, and freeData
 * returns all state, cache registrations included, to empty.
 */
#include "bitmaps/mip_map_exr_buf.h"

#include <algorithm>
#include <cmath>

#include "imagefile/exr_reader.h"
#include "imagefile/exr_texture_info.h"

namespace {

// Answer for empty buffers, positions outside the data window, missing levels and missing tiles.
constexpr KUtils::AColor transparentBlack(0.0f, 0.0f, 0.0f, 0.0f);

// OpenEXR textures repeat both axes in every wrapping mode.
int scanlineWrapMode(int wrapMode) { return wrapMode == 0 ? KUtils::WRAP_CLAMP : KUtils::WRAP_REPEAT; }

}  // namespace

void MipMapEXRBuf<AColorEXR>::freeData() {
  scanlines.freeData();
  // Tiles are unregistered before levels.clear() destroys the arrays that own them, so the cache
  // is never left holding freed tiles; each level gets one update bracket on slot 0.
  if (tileCache) {
    for (const auto& level : levels) {
      if (!level || level->isEmpty())
        continue;
      tileCache->beginUpdate(0, 0, 0);
      for (int i = 0; i < level->tileCount(); ++i)
        tileCache->unregisterTile(0, &level->tile(i));
      tileCache->endUpdate(0);
    }
  }
  levels.clear();
  texelCounts.clear(), widths.clear(), heights.clear();
  // levelBuilt stays null until loadTiled makes a new one; the paths that index it are only taken
  // while tiled is true.
  levelBuilt.reset();
  tiled = false;
  tiledPrepared = false;
  tiledWidth = tiledHeight = 0;
  // Nothing of the old file may reach a later load: not its facts, nor its open tile reader.
  file.path.clear();
  file.info = ExrTextureInfo();
  file.reader = std::make_unique<ExrTileReader>();
}

KUtils::ErrorChain MipMapEXRBuf<AColorEXR>::loadFromPixels(const void*, int, int) {
  return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
}

KUtils::ErrorChain MipMapEXRBuf<AColorEXR>::loadFromFile(const char* path, const char*, const char*, int,
                                                         bool useWindows) {
  // Clearing first means no part of an earlier picture survives; on any error below freeData runs
  // again, so a failed load leaves width() at 0.
  freeData();
  if (!path)
    return KUtils::ErrorChain::makef("MipMapEXRBuf::loadFromFile", KUtils::IMG_ERROR_OPEN,
                                     "Failed to open file: no file name");
  file.path = path;
  KUtils::ErrorChain error = ReadExrTextureInfo(path, file.info);
  if (error.isError()) {
    freeData();
    return error;
  }
  // Only a tiled mip-mapped file with a tile cache goes tiled; any other file, tiled or not, is
  // read whole into scanlines' finest level.
  if (file.info.tiledMipmapped && tileCache)
    error = loadTiled(useWindows);
  else
    error = scanlines.loadWith(
        [&](ImgInfo& info) { return LoadExrFile(path, scanlines.finestLevel(), &info); }, useWindows);
  if (error.isError())
    freeData();
  return error;
}

KUtils::ErrorChain MipMapEXRBuf<AColorEXR>::loadTiled(bool useWindows) {
  const ExrTextureInfo& info = file.info;
  // Every level and the tile size are checked, and an empty level list is rejected, before any
  // member changes, so a failure leaves nothing half set.
  for (const ExrLevelInfo& record : info.levels)
    if (!KUtils::isReadableImageSize(record.width, record.height))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  if (info.levels.empty() || !KUtils::isReadableImageSize(info.tileWidth, info.tileHeight))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  tiled = true;
  tiledWidth = info.level(0).width;
  tiledHeight = info.level(0).height;
  // With useWindows the file's own windows place the data; otherwise both windows are set from the
  // level-0 size.
  if (useWindows) {
    dataWindow = info.dataWindow;
    displayWindow = info.displayWindow;
  } else {
    displayWindow.set(0, 0, tiledWidth, tiledHeight);
    dataWindow = displayWindow;
  }
  // Until prepareLevels the chain is level 0 alone; its single built flag starts at zero, so the
  // first lookup builds the array.
  widths = {tiledWidth};
  heights = {tiledHeight};
  texelCounts = {tiledWidth * tiledHeight};
  levels.resize(1);
  levelBuilt = std::make_unique<std::atomic<int>[]>(1);
  return KUtils::ErrorChain();
}

void MipMapEXRBuf<AColorEXR>::prepareLevels() {
  if (!tiled) {
    scanlines.prepareLevels();
    return;
  }
  if (tiledPrepared)
    return;
  // The file's own levels, never more than it has.
  const std::vector<KUtils::MipLevelSize> sizes = KUtils::mipLevelSizes(tiledWidth, tiledHeight, file.info.roundUp);
  // The count is capped at the file's stored levels; for example the tests' 1000x600 round-down
  // file ends with 10 levels.
  const size_t count = std::min(sizes.size(), file.info.levels.size());
  widths.clear(), heights.clear(), texelCounts.clear();
  for (size_t l = 0; l < count; ++l) {
    const ExrLevelInfo& record = file.info.level(int(l));
    widths.push_back(record.width);
    heights.push_back(record.height);
    texelCounts.push_back(record.width * record.height);
  }
  // Lookups before this may have made level 0's array, and the tile cache holds its tiles: it stays.
  levels.resize(count);
  auto built = std::make_unique<std::atomic<int>[]>(count);
  // Level 0's flag carries over so its kept array is neither rebuilt nor registered twice; the
  // coarser levels' flags start at zero.
  built[0].store(levelBuilt[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
  levelBuilt = std::move(built);
  tiledPrepared = true;
}

KUtils::TiledArray2D<AColorEXR>* MipMapEXRBuf<AColorEXR>::tiledLevel(int level) {
  // Double-checked build: this acquire load pairs with the release store below, so a thread that
  // sees 1 also sees the finished array. The flag is read again under the lock because another
  // thread may have built the level while this one waited.
  if (levelBuilt[size_t(level)].load(std::memory_order_acquire))
    return levels[size_t(level)].get();
  lock.enter();
  // Leaves the critical section on every return, the nullptr ones included.
  struct Leave {
    KUtils::CriticalSection& section;
    ~Leave() { section.leave(); }
  } leave{lock};
  if (levelBuilt[size_t(level)].load(std::memory_order_relaxed))
    return levels[size_t(level)].get();
  auto array = std::make_unique<KUtils::TiledArray2D<AColorEXR>>();
  array->level = level;
  // On failure nullptr is returned with the flag still 0, so a later lookup tries again; callers
  // then answer transparent black.
  if (!array->setSize(widths[size_t(level)], heights[size_t(level)]) ||
      !array->makeTiles(file.info.tileWidth, file.info.tileHeight))
    return nullptr;
  // tileCache is non-null here because tiled is only set by loadTiled, which loadFromFile calls
  // only when a cache exists. Without thread slots, registration uses slot -1 and opens no update
  // bracket.
  const int slot = threadSlots ? threadSlots->slot() : -1;
  if (slot != -1)
    tileCache->beginUpdate(slot, 0, 0);
  for (int i = 0; i < array->tileCount(); ++i)
    tileCache->registerTile(slot, &array->tile(i), &file);
  if (slot != -1)
    tileCache->endUpdate(slot);
  // The array is stored before the flag is published, so the fast path never finds an empty slot
  // marked built.
  levels[size_t(level)] = std::move(array);
  levelBuilt[size_t(level)].store(1, std::memory_order_release);
  return levels[size_t(level)].get();
}

// Every texel is read between an acquire and a release, so the cache cannot drop its tile meanwhile.
KUtils::AColor MipMapEXRBuf<AColorEXR>::fetchTile(KUtils::TiledArray2D<AColorEXR>& level, int x, int y, int slot) {
  KUtils::CTextureTile<AColorEXR>* tile = level.tileAt(x, y);
  if (!tile)
    return transparentBlack;
  // The fetch bracket is opened only when the calling thread has a slot.
  if (slot != -1)
    tileCache->beginFetch(slot);
  tileCache->acquire(slot, tile);
  const AColorEXR* texel = level.texel(x, y);
  const AColor color = texel ? texel->getColor() : transparentBlack;
  tileCache->releaseFromSlot(slot == -1 ? 0 : slot, tile);
  tileCache->release(slot, tile, 0);
  if (slot != -1)
    tileCache->endFetch(slot);
  return color;
}

// A tiled buffer counts as non-empty: loadTiled set tiled only after validating level 0.
bool MipMapEXRBuf<AColorEXR>::isEmpty() { return !tiled && scanlines.finestLevel().isEmpty(); }

KUtils::AColor MipMapEXRBuf<AColorEXR>::lookupTiledAtLevel(int level, float u, float v, int wrapMode) {
  // Clamping means a footprint asking for a level coarser than the file holds reads the coarsest
  // one.
  level = std::clamp(level, 0, numLevels() - 1);
  const bool repeat = wrapMode != 0;
  const KUtils::DataPosition position = KUtils::dataPosition(u, v, repeat, displayWindow, dataWindow);
  // Positions reported outside give black before any level array is built.
  if (!position.inside)
    return transparentBlack;
  KUtils::TiledArray2D<AColorEXR>* array = tiledLevel(level);
  if (!array)
    return transparentBlack;
  const int slot = threadSlots ? threadSlots->slot() : -1;
  // setFilterMode already stored mode 3 as 0; the EXR filter setting turns the stored mode into
  // the filter used.
  const int filter = KUtils::exrFilterSetting().filterFor(filterMode);
  return KUtils::filteredAtLevel(position, dataWindow, widths[size_t(level)], heights[size_t(level)], {repeat, repeat},
                                 filter, [&](int i, int j) { return fetchTile(*array, i, j, slot); });
}

KUtils::AColor MipMapEXRBuf<AColorEXR>::lookupNearest(float u, float v, int wrapMode) {
  if (isEmpty())
    return transparentBlack;
  if (!tiled)
    return scanlines.lookupNearest(u, v, scanlineWrapMode(wrapMode));
  const bool repeat = wrapMode != 0;
  const KUtils::DataPosition position = KUtils::dataPosition(u, v, repeat, displayWindow, dataWindow);
  KUtils::TiledArray2D<AColorEXR>* array = position.inside ? tiledLevel(0) : nullptr;
  if (!array)
    return transparentBlack;
  // Flooring before the int cast keeps negative positions such as -0.5 at -1 instead of truncating
  // to 0.
  const int x = KUtils::wrapIndex(static_cast<int>(std::floor(position.x)), tiledWidth, repeat);
  const int y = KUtils::wrapIndex(static_cast<int>(std::floor(position.y)), tiledHeight, repeat);
  return fetchTile(*array, x, y, threadSlots ? threadSlots->slot() : -1);
}

KUtils::AColor MipMapEXRBuf<AColorEXR>::lookupFiltered(float u, float v, int wrapMode) {
  if (isEmpty())
    return transparentBlack;
  return tiled ? lookupTiledAtLevel(0, u, v, wrapMode) : scanlines.lookupFiltered(u, v, scanlineWrapMode(wrapMode));
}

KUtils::AColor MipMapEXRBuf<AColorEXR>::lookupFilteredDeriv(float u, float v, float du, float dv, int wrapMode) {
  // A tiled buffer needs prepareLevels first, and a scan-line buffer needs at least two levels;
  // otherwise the answer is black.
  if (isEmpty() || (tiled ? !tiledPrepared : scanlines.numLevels() < 2))
    return transparentBlack;
  if (!tiled)
    return scanlines.lookupFilteredDeriv(u, v, du, dv, scanlineWrapMode(wrapMode));
  // Every level blendLevels asks for goes through lookupTiledAtLevel, which clamps it to the
  // chain.
  return KUtils::blendLevels(KUtils::footprintLevel(tiledWidth, tiledHeight, du, dv), numLevels(),
                             [&](int level) { return lookupTiledAtLevel(level, u, v, wrapMode); });
}

KUtils::AColor MipMapEXRBuf<AColorEXR>::levelTexel(int x, int y, int level) {
  if (!tiled)
    return scanlines.levelTexel(x, y, level);
  // Unlike lookups, an out-of-range level answers black instead of clamping.
  if (level < 0 || level >= numLevels())
    return transparentBlack;
  KUtils::TiledArray2D<AColorEXR>* array = tiledLevel(level);
  return array ? fetchTile(*array, x, y, threadSlots ? threadSlots->slot() : -1) : transparentBlack;
}

bool MipMapEXRBuf<AColorEXR>::setSize(int newWidth, int newHeight) {
  // The same size keeps the data; any other size drops the loaded file, tiled or not, and sizes
  // the scan-line buffer.
  if (newWidth == width() && newHeight == height())
    return true;
  freeData();
  return scanlines.setSize(newWidth, newHeight);
}

void MipMapEXRBuf<AColorEXR>::alphaFromIntensity() {
  // Tiled texels come from the file on demand, so nothing stored can be changed.
  if (!tiled)
    scanlines.alphaFromIntensity();
}

int MipMapEXRBuf<AColorEXR>::width() { return tiled ? tiledWidth : scanlines.width(); }
int MipMapEXRBuf<AColorEXR>::height() { return tiled ? tiledHeight : scanlines.height(); }

void MipMapEXRBuf<AColorEXR>::getRange(AColor& minimum, AColor& maximum) {
  // Without a stored level 0 the file's own facts answer (0 to 1 before any file).
  if (tiled || scanlines.finestLevel().isEmpty()) {
    minimum = file.info.minValue;
    maximum = file.info.maxValue;
  } else {
    scanlines.getRange(minimum, maximum);
  }
}

// The tiled count is the size of widths: 1 before prepareLevels, the capped file count after.
int MipMapEXRBuf<AColorEXR>::numLevels() { return tiled ? static_cast<int>(widths.size()) : scanlines.numLevels(); }
const int* MipMapEXRBuf<AColorEXR>::levelTexelCounts() {
  return tiled ? texelCounts.data() : scanlines.levelTexelCounts();
}
const int* MipMapEXRBuf<AColorEXR>::levelWidths() { return tiled ? widths.data() : scanlines.levelWidths(); }
const int* MipMapEXRBuf<AColorEXR>::levelHeights() { return tiled ? heights.data() : scanlines.levelHeights(); }

void MipMapEXRBuf<AColorEXR>::setFilterMode(int mode) {
  // Mode 3 becomes 0 for the tiled path, as the AColorEXR traits' filterModeThree gives, while
  // scanlines receives the mode unchanged.
  filterMode = mode == 3 ? 0 : mode;
  scanlines.setFilterMode(mode);
}
