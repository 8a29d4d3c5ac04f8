/*
 * Checks ReadExrTextureInfo against files written on the fly: scan-line files with range
 * attributes, tiled files with one level or mip-map levels in both rounding modes, an unreadable
 * file, and tiled files whose tile description bytes are patched in place. The hostile cases copy
 * one valid file's bytes and overwrite only the tile width and height, so any change in the
 * returned code comes from those eight bytes.
 */
#include "imagefile/exr_texture_info.h"

#include <ImfFloatAttribute.h>
#include <ImfVecAttribute.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "imagefile/exr_test_writer.h"
#include "imagefile/test_fixtures.h"

namespace {

// The vector minimum (1, 2, 3) wins over the float 0.5 and takes alpha 1, while the lone float
// maximum 7 fills all four components; a scan-line file leaves tiledMipmapped false.
TEST(ExrTextureInfo, VectorRangeOverridesTheFloatRange) {
  const std::string path = fixtures::tempPath("range.exr");
  Imf::Header header(4, 4);
  header.insert("minValue", Imf::FloatAttribute(0.5f));
  header.insert("minValueVec", Imf::V3fAttribute(Imath::V3f(1, 2, 3)));
  header.insert("maxValue", Imf::FloatAttribute(7.0f));
  writeScanlineExr(path, header, exrPattern);
  ExrTextureInfo info;
  ASSERT_EQ(ReadExrTextureInfo(path.c_str(), info).code(), 0);
  EXPECT_EQ(info.minValue, KUtils::AColor(1, 2, 3, 1));
  EXPECT_EQ(info.maxValue, KUtils::AColor(7, 7, 7, 7));
  EXPECT_FALSE(info.tiledMipmapped);
  EXPECT_EQ(info.dataWindow.width, 4);
}

TEST(ExrTextureInfo, OneLevelTiledFileIsNotMipmapped) {
  const std::string path = fixtures::tempPath("one_level.exr");
  writeTiledExr(path, 50, 40, 16, 16, Imf::ONE_LEVEL, Imf::ROUND_DOWN, exrPattern);
  ExrTextureInfo info;
  // Pre-sized to three records to show that a one-level tiled file leaves levels untouched and
  // keeps the default 0 and 1 range.
  info.levels.resize(3);
  ASSERT_EQ(ReadExrTextureInfo(path.c_str(), info).code(), 0);
  EXPECT_FALSE(info.tiledMipmapped);
  EXPECT_EQ(info.levels.size(), 3u);
  EXPECT_EQ(info.minValue, KUtils::AColor(0, 0, 0, 0));
  EXPECT_EQ(info.maxValue, KUtils::AColor(1, 1, 1, 1));
}

TEST(ExrTextureInfo, MipmappedLevelsRoundDownAndUp) {
  struct Case {
    Imf::LevelRoundingMode rounding;
    std::vector<std::array<int, 4>> levels;
  };
  // For 100 x 60 with 64-pixel tiles, round down gives floor(log2 100) + 1 = 7 levels, halving 100
  // to 50, 25, 12, 6, 3, 1; round up gives 8, with 25 going to 13, 7, 4, 2, 1. Level 0 needs 2 x 1
  // tiles, since 100 exceeds 64 and 60 does not.
  const Case cases[] = {
      {Imf::ROUND_DOWN, {{2, 1, 100, 60}, {1, 1, 50, 30}, {1, 1, 25, 15}, {1, 1, 12, 7}, {1, 1, 6, 3}, {1, 1, 3, 1}, {1, 1, 1, 1}}},
      {Imf::ROUND_UP, {{2, 1, 100, 60}, {1, 1, 50, 30}, {1, 1, 25, 15}, {1, 1, 13, 8}, {1, 1, 7, 4}, {1, 1, 4, 2}, {1, 1, 2, 1}, {1, 1, 1, 1}}},
  };
  for (const Case& c : cases) {
    const std::string path = fixtures::tempPath("mipmap.exr");
    writeTiledExr(path, 100, 60, 64, 64, Imf::MIPMAP_LEVELS, c.rounding, exrPattern);
    ExrTextureInfo info;
    ASSERT_EQ(ReadExrTextureInfo(path.c_str(), info).code(), 0);
    EXPECT_TRUE(info.tiledMipmapped);
    EXPECT_EQ(info.roundUp, c.rounding == Imf::ROUND_UP);
    EXPECT_EQ(info.tileWidth, 64);
    EXPECT_EQ(info.tileHeight, 64);
    ASSERT_EQ(info.levels.size(), c.levels.size());
    for (size_t i = 0; i < c.levels.size(); ++i) {
      const ExrLevelInfo& level = info.level(static_cast<int>(i));
      EXPECT_EQ((std::array<int, 4>{level.numXTiles, level.numYTiles, level.width, level.height}), c.levels[i]) << "level " << i;
    }
  }
}

// A tile larger than the whole image is legal: OpenEXR writes one on a 300 x 300 picture when asked.
TEST(ExrTextureInfo, TilesLargerThanTheImageAreRead) {
  const std::string path = fixtures::tempPath("large_tiles.exr");
  writeTiledExr(path, 300, 300, 512, 512, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern);
  ExrTextureInfo info;
  ASSERT_EQ(ReadExrTextureInfo(path.c_str(), info).code(), 0);
  EXPECT_TRUE(info.tiledMipmapped);
  EXPECT_EQ(info.tileWidth, 512);
  EXPECT_EQ(info.tileHeight, 512);
  // 300 x 300 rounded down has floor(log2 300) + 1 = 9 levels, and level 0 fits in one 512-pixel
  // tile.
  ASSERT_EQ(info.levels.size(), 9u);
  const ExrLevelInfo& first = info.level(0);
  EXPECT_EQ((std::array<int, 4>{first.numXTiles, first.numYTiles, first.width, first.height}),
            (std::array<int, 4>{1, 1, 300, 300}));
}

TEST(ExrTextureInfo, UnreadableFileGivesAReadErrorSilently) {
  const std::string path = fixtures::tempPath("garbage.exr");
  // A handful of bytes OpenEXR rejects; the stderr capture requires the reader to print nothing.
  fixtures::writeBytes(path, {0x76, 0x2F, 0x31, 0x01, 2, 0, 0});
  ExrTextureInfo info;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadExrTextureInfo(path.c_str(), info).code(), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

namespace {

struct HostileTexture {
  const char* reason;
  uint32_t tileWidth, tileHeight;
  int code;
};

// The tile size is checked before the library allocates a tile offset table or a tile buffer for it.
TEST(ExrTextureInfo, HostileTileSizesGiveTheFormatError) {
  const std::string validPath = fixtures::tempPath("texture_valid.exr");
  writeTiledExr(validPath, 40, 20, 16, 16, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern);
  const std::vector<uint8_t> valid = fixtures::readBytes(validPath);
  // OpenEXR stores an attribute as a name and a type name, each ending in a zero byte, then a
  // 4-byte size. So tiles is the offset of the value: x size, y size and a mode byte, nine bytes
  // that must lie inside the file.
  const std::string key = std::string("tiles") + '\0' + "tiledesc" + '\0';
  const size_t tiles = std::string(valid.begin(), valid.end()).find(key) + key.size() + 4;
  ASSERT_LT(tiles + 9, valid.size());
  const HostileTexture cases[] = {
      {"valid baseline", 16, 16, 0},
      {"tiles larger than the 40 x 20 image", 512, 1024, 0},
      {"tiles of 2^22 pixels, allowed on any image", 1024, 4096, 0},
      {"tiles of 2^23 pixels on a 40 x 20 image (the library allocates a whole tile)", 2048, 4096, 3},
      {"tile width zero", 0, 16, 3},
      {"tile height above the side limit", 16, 100000, 3},
      {"tile area above the pixel limit", 60000, 60000, 3},
      {"tile width negative as an int", 0x80000000u, 16, 3},
  };
  // Each case starts from a fresh copy and writes both sizes little-endian, as the format stores
  // them; 0x80000000 reads as a negative int.
  for (const HostileTexture& c : cases) {
    std::vector<uint8_t> bytes = valid;
    for (int i = 0; i < 4; ++i) {
      bytes[tiles + i] = static_cast<uint8_t>(c.tileWidth >> (8 * i));
      bytes[tiles + 4 + i] = static_cast<uint8_t>(c.tileHeight >> (8 * i));
    }
    const std::string path = fixtures::tempPath("texture_hostile.exr");
    fixtures::writeBytes(path, bytes);
    ExrTextureInfo info;
    EXPECT_EQ(ReadExrTextureInfo(path.c_str(), info).code(), c.code) << c.reason;
  }
}

}  // namespace
