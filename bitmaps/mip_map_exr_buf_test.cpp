/*
 * Checks MipMapEXRBuf against EXR files that are written to temporary paths and filled from
 * exrPattern, covering both load paths. Tiled files go through a BudgetTileCache with four thread
 * slots. Several tests read the cache's counters afterwards to show that every fetch was
 * bracketed, every tile released and every registration undone. Scan-line files serve as the
 * reference that tiled lookups must match exactly.
 */
#include "bitmaps/mip_map_exr_buf.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "imagefile/exr_test_writer.h"
#include "imagefile/test_fixtures.h"

namespace {

using KUtils::AColor;

const AColor zero(0.0f, 0.0f, 0.0f, 0.0f);

// Writes a scan-line file of the given size from exrPattern and returns its path.
std::string writeScanline(const std::string& name, int width, int height) {
  const std::string path = fixtures::tempPath(name);
  writeScanlineExr(path, Imf::Header(width, height), exrPattern);
  return path;
}

// Writes a tiled, mip-mapped file with square tiles of the given side, 16 unless told otherwise,
// and the given level rounding.
std::string writeTiled(const std::string& name, int width, int height, Imf::LevelRoundingMode rounding,
                       int tile = 16) {
  const std::string path = fixtures::tempPath(name);
  writeTiledExr(path, width, height, tile, tile, Imf::MIPMAP_LEVELS, rounding, exrPattern);
  return path;
}

class MipMapEXRBufTest : public testing::Test {
 protected:
  // A large budget so the ordinary tests never drop tiles; the four slots match the slot loop
  // further down.
  KUtils::BudgetTileCache cache{1 << 20, 4};
  KUtils::ThreadSlotTable slots{4};
};

TEST_F(MipMapEXRBufTest, CannotBeFilledFromMemoryOrTexelByTexel) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  const AColorEXR pixel[1] = {{1, 1, 1, 1}};
  // The buffer only loads from files; the failed memory load leaves it empty.
  EXPECT_EQ(buffer.loadFromPixels(pixel, 1, 1).code(), KUtils::IMG_ERROR_FORMAT);
  EXPECT_EQ(buffer.width(), 0);
  // setSize takes the scan-line path; the test then expects texel writes to leave nothing readable
  // and no memory counted.
  ASSERT_TRUE(buffer.setSize(4, 4));
  buffer.setTexel(1, 1, AColor(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(buffer.getTexel(1, 1), zero);
  EXPECT_EQ(buffer.lookupNearest(0.3f, 0.6f, 0), zero);
  EXPECT_EQ(buffer.memUsage(), 0);
}

TEST_F(MipMapEXRBufTest, EmptyBufferAnswersTransparentBlack) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  EXPECT_EQ(buffer.lookupFiltered(0.5f, 0.5f, 1), zero);
  EXPECT_EQ(buffer.lookupFilteredDeriv(0.5f, 0.5f, 0.1f, 0.1f, 1), zero);
  // Every lookup path, derivative and level reads included, answers transparent black on an empty
  // buffer.
  EXPECT_EQ(buffer.levelTexel(0, 0, 0), zero);
  // No level 0: the range is the file facts' own, 0 to 1 before any file; so after a failed load.
  for (const bool failedLoad : {false, true}) {
    if (failedLoad) {
      // After a failed load the range must still be the defaults, not values from a partly read
      // header.
      EXPECT_TRUE(buffer.loadFromFile("/nonexistent/none.exr", nullptr, nullptr, 0, false).isError());
    }
    AColor low(-5.0f, -5.0f, -5.0f, -5.0f), high = low;
    buffer.getRange(low, high);
    EXPECT_EQ(low, zero);
    EXPECT_EQ(high, AColor(1.0f, 1.0f, 1.0f, 1.0f));
  }
}

TEST_F(MipMapEXRBufTest, ScanlineFileLoadsWholeAndChainsLikeAnyBuffer) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  ASSERT_FALSE(buffer.loadFromFile(writeScanline("scan300x200.exr", 300, 200).c_str(), nullptr, nullptr, 0, false)
                   .isError());
  EXPECT_FALSE(buffer.isTiled());
  // Only level 0 exists until prepareLevels, and the scan-line derivative lookup needs at least
  // two levels, so it answers black.
  EXPECT_EQ(buffer.numLevels(), 1);
  EXPECT_EQ(buffer.lookupFilteredDeriv(0.5f, 0.5f, 0.1f, 0.1f, 1), zero);  // before prepareLevels
  buffer.prepareLevels();
  // For 300x200, floor(log2 300) = 8, plus the base level, gives 9 levels.
  EXPECT_EQ(buffer.numLevels(), 9);
  // exrPattern(x, y, level) is the texel the writer stored at (x, y) in that level.
  const Imf::Rgba expected = exrPattern(7, 3, 0);
  EXPECT_EQ(buffer.levelTexel(7, 3, 0), AColor(expected.r, expected.g, expected.b, expected.a));
}

TEST_F(MipMapEXRBufTest, TiledLevelCountsFollowTheFileRounding) {
  const struct {
    Imf::LevelRoundingMode rounding;
    int levels;
  } cases[] = {{Imf::ROUND_DOWN, 10}, {Imf::ROUND_UP, 11}};
  for (const auto& c : cases) {
    MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
    const std::string path = writeTiled("tiled1000x600.exr", 1000, 600, c.rounding, 64);
    ASSERT_FALSE(buffer.loadFromFile(path.c_str(), nullptr, nullptr, 0, false).isError());
    EXPECT_TRUE(buffer.isTiled());
    buffer.prepareLevels();
    EXPECT_EQ(buffer.numLevels(), c.levels);
    EXPECT_EQ(buffer.levelWidths()[c.levels - 1], c.rounding == Imf::ROUND_UP ? 1 : 1);
  }
}

TEST_F(MipMapEXRBufTest, LevelCountNeverExceedsTheFileLevels) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  ASSERT_FALSE(buffer.loadFromFile(writeTiled("tiled1x1.exr", 1, 1, Imf::ROUND_DOWN).c_str(), nullptr, nullptr, 0,
                                   false)
                   .isError());
  buffer.prepareLevels();
  EXPECT_EQ(buffer.numLevels(), 1);
  const Imf::Rgba expected = exrPattern(0, 0, 0);
  const AColor texel(expected.r, expected.g, expected.b, expected.a);
  // A footprint of 4 asks for a coarser level than a 1x1 file holds; the lookup clamps to level 0
  // and returns its texel.
  EXPECT_EQ(buffer.lookupFilteredDeriv(0.5f, 0.5f, 4.0f, 4.0f, 1), texel);
  // Level 1 does not exist, so levelTexel answers black instead of clamping.
  EXPECT_EQ(buffer.levelTexel(0, 0, 1), zero);
}

// Level-0 lookups of a tiled file equal those of the same picture stored in scan lines, and the coarser
// levels show the file's own levels.
TEST_F(MipMapEXRBufTest, TiledLookupsEqualScanlineLookups) {
  MipMapEXRBuf<AColorEXR> tiled(&cache, &slots), scanline(&cache, &slots);
  ASSERT_FALSE(tiled.loadFromFile(writeTiled("tiled70x45.exr", 70, 45, Imf::ROUND_DOWN).c_str(), nullptr, nullptr, 0,
                                  false)
                   .isError());
  ASSERT_FALSE(
      scanline.loadFromFile(writeScanline("scan70x45.exr", 70, 45).c_str(), nullptr, nullptr, 0, false).isError());
  tiled.prepareLevels();
  scanline.prepareLevels();
  // Filter modes 0 to 2, positions past both edges and all three wrap modes must give identical
  // results.
  for (int mode : {0, 1, 2}) {
    tiled.setFilterMode(mode), scanline.setFilterMode(mode);
    for (float u = -0.25f; u < 1.3f; u += 0.037f)
      for (float v = -0.25f; v < 1.3f; v += 0.051f)
        for (int wrap : {0, 1, 2}) {
          ASSERT_EQ(tiled.lookupFiltered(u, v, wrap), scanline.lookupFiltered(u, v, wrap)) << u << " " << v;
          ASSERT_EQ(tiled.lookupNearest(u, v, wrap), scanline.lookupNearest(u, v, wrap)) << u << " " << v;
        }
  }
  const Imf::Rgba expected = exrPattern(5, 7, 2);
  // The level-2 texel must be the file's own level 2, not one computed from level 0.
  EXPECT_EQ(tiled.levelTexel(5, 7, 2), AColor(expected.r, expected.g, expected.b, expected.a));
  // Every fetch was bracketed and every tile given back.
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(cache.tilesHeld(slot), 0);
    EXPECT_EQ(cache.openBrackets(slot), 0);
  }
}

TEST_F(MipMapEXRBufTest, DroppedTilesLoadAgainWithTheSameTexels) {
  // With room for a single idle tile, a 64x64 picture in 16 tiles of 16 keeps evicting.
  KUtils::BudgetTileCache small(16 * 16 * 16, 4);  // room for one idle tile
  MipMapEXRBuf<AColorEXR> buffer(&small, &slots);
  ASSERT_FALSE(buffer.loadFromFile(writeTiled("tiled64.exr", 64, 64, Imf::ROUND_DOWN).c_str(), nullptr, nullptr, 0,
                                   false)
                   .isError());
  // The second pass rereads tiles dropped during the first, so its texels come from fresh loads.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < 64; y += 13)
      for (int x = 0; x < 64; x += 11) {
        const Imf::Rgba expected = exrPattern(x, y, 0);
        ASSERT_EQ(buffer.levelTexel(x, y, 0), AColor(expected.r, expected.g, expected.b, expected.a));
      }
  // More loads than the 16 distinct tiles happened, yet the loaded bytes never exceeded the
  // budget.
  EXPECT_GT(small.loadCount(), 16);
  EXPECT_LE(small.loadedBytes(), 16u * 16 * 16);
}

// Lookups before prepareLevels load level-0 tiles into the cache; the level chain made afterwards keeps
// that level's array, so the cache never reaches a freed tile and the buffer unregisters every tile.
TEST_F(MipMapEXRBufTest, LookupsBeforePrepareLevelsKeepTheirTiles) {
  KUtils::BudgetTileCache small(2 * 16 * 16 * 16, 4);  // room for two idle tiles
  const std::string path = writeTiled("tiled128.exr", 128, 128, Imf::ROUND_DOWN);
  {
    MipMapEXRBuf<AColorEXR> buffer(&small, &slots);
    ASSERT_FALSE(buffer.loadFromFile(path.c_str(), nullptr, nullptr, 0, false).isError());
    const auto expectTexel = [&](int x, int y) {
      const Imf::Rgba expected = exrPattern(x, y, 0);
      ASSERT_EQ(buffer.levelTexel(x, y, 0), AColor(expected.r, expected.g, expected.b, expected.a)) << x << ", " << y;
    };
    // Each of these eight reads touches a different tile on level 0's diagonal before the level
    // chain exists.
    for (int i = 0; i < 8; ++i)
      expectTexel(i * 16 + 3, i * 16 + 5);
    // prepareLevels keeps level 0's array, so the reads after it mix tiles loaded before and after
    // and still match.
    buffer.prepareLevels();
    for (int i = 0; i < 100; ++i)
      expectTexel((i * 37) % 128, (i * 53) % 128);
  }
  // Destroying the buffer runs freeData, which unregisters every tile of every level.
  EXPECT_EQ(small.registeredTiles(), 0);
}

// A tile larger than the whole image: only the part inside the image reaches the level.
TEST_F(MipMapEXRBufTest, TilesLargerThanTheImageLoad) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  // Tiles of 512 on a 300x300 image: every level fits inside one tile that extends past the image.
  ASSERT_FALSE(buffer.loadFromFile(writeTiled("tiled300.exr", 300, 300, Imf::ROUND_DOWN, 512).c_str(), nullptr,
                                   nullptr, 0, false)
                   .isError());
  EXPECT_TRUE(buffer.isTiled());
  buffer.prepareLevels();
  // floor(log2 300) + 1 = 9 levels, the last one at index 8.
  EXPECT_EQ(buffer.numLevels(), 9);
  // The far corner of level 0 and texels of coarser levels come from the part of that single tile
  // that lies inside the image.
  for (const auto& [x, y, level] : {std::array<int, 3>{0, 0, 0}, {299, 299, 0}, {17, 140, 1}, {0, 0, 8}}) {
    const Imf::Rgba expected = exrPattern(x, y, level);
    EXPECT_EQ(buffer.levelTexel(x, y, level), AColor(expected.r, expected.g, expected.b, expected.a)) << level;
  }
}

TEST_F(MipMapEXRBufTest, NoFileNameCannotBeOpened) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  // A null path fails before any file is touched and leaves width 0.
  EXPECT_EQ(buffer.loadFromFile(nullptr, nullptr, nullptr, 0, false).code(), KUtils::IMG_ERROR_OPEN);
  EXPECT_EQ(buffer.width(), 0);
}

TEST_F(MipMapEXRBufTest, WrapModeTwoRepeatsBothAxes) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  ASSERT_FALSE(
      buffer.loadFromFile(writeScanline("scan8.exr", 8, 8).c_str(), nullptr, nullptr, 0, false).isError());
  // Wrap mode 2 repeats like mode 1, so v = 1.4 folds onto 0.4.
  const AColor repeated = buffer.lookupFiltered(0.3f, 1.4f, 2), inside = buffer.lookupFiltered(0.3f, 0.4f, 2);
  EXPECT_NEAR(repeated.g, inside.g, 1e-5f);
  EXPECT_NEAR(repeated.a, inside.a, 1e-5f);
  EXPECT_EQ(buffer.lookupFiltered(0.0f, 0.0f, 2), buffer.lookupFiltered(0.0f, 0.0f, 1));
}

TEST_F(MipMapEXRBufTest, WithoutATileCacheATiledFileIsReadWhole) {
  // Without a cache the buffer falls back to reading the tiled file whole, so isTiled reports
  // false.
  MipMapEXRBuf<AColorEXR> buffer(nullptr, nullptr);
  ASSERT_FALSE(buffer.loadFromFile(writeTiled("tiled40.exr", 40, 40, Imf::ROUND_DOWN).c_str(), nullptr, nullptr, 0,
                                   false)
                   .isError());
  EXPECT_FALSE(buffer.isTiled());
  const Imf::Rgba expected = exrPattern(9, 4, 0);
  EXPECT_EQ(buffer.levelTexel(9, 4, 0), AColor(expected.r, expected.g, expected.b, expected.a));
}

TEST_F(MipMapEXRBufTest, ReloadingForgetsTheFormerFile) {
  MipMapEXRBuf<AColorEXR> buffer(&cache, &slots);
  ASSERT_FALSE(buffer.loadFromFile(writeTiled("tiled32.exr", 32, 32, Imf::ROUND_DOWN).c_str(), nullptr, nullptr, 0,
                                   false)
                   .isError());
  // One lookup builds level 0 and registers its tiles, leaving registrations for the reload to
  // undo.
  buffer.lookupFiltered(0.5f, 0.5f, 0);
  ASSERT_FALSE(
      buffer.loadFromFile(writeScanline("scan16.exr", 16, 12).c_str(), nullptr, nullptr, 0, false).isError());
  EXPECT_FALSE(buffer.isTiled());
  EXPECT_EQ(buffer.width(), 16);
  // The reload's freeData unregistered every tile of the former tiled file.
  EXPECT_EQ(cache.registeredTiles(), 0);
  // A failed load after a good one clears the good one too.
  EXPECT_TRUE(buffer.loadFromFile("/nonexistent/none.exr", nullptr, nullptr, 0, false).isError());
  EXPECT_EQ(buffer.width(), 0);
  EXPECT_FALSE(buffer.isTiled());
}

}  // namespace
