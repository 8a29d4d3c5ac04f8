/*
 * Tests reading tiles of mipmapped OpenEXR textures into a sink: tiles of more than one level at
 * level coordinates, a corrupted tile that fails without spoiling the reader, a missing file, and
 * four threads reading different rows of tiles at once. Each fixture is written with OpenEXR's
 * writers and the exrPattern colours, then compared pixel by pixel.
 */
#include "imagefile/exr_texture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/exr_test_writer.h"
#include "imagefile/test_fixtures.h"

namespace {

using Sink = KUtils::Array2D<AColorEXR>;

ExrTextureFile openTexture(const std::string& path) {
  ExrTextureFile texture;
  texture.path = path;
  // ReadExrTextureInfo supplies the tile size that readTile uses to open the reader and size its
  // buffer.
  EXPECT_EQ(ReadExrTextureInfo(path.c_str(), texture.info).code(), 0);
  return texture;
}

void expectTile(Sink& sink, int tileX, int tileY, int level, int levelWidth, int levelHeight) {
  // The 16 is the tile size every test here writes; clipping to the level's size leaves out the
  // padding that edge tiles carry past the image.
  for (int y = tileY * 16; y < (tileY + 1) * 16 && y < levelHeight; ++y)
    for (int x = tileX * 16; x < (tileX + 1) * 16 && x < levelWidth; ++x) {
      const Imf::Rgba e = exrPattern(x, y, level);
      ASSERT_EQ(sink.texel(x, y)->getColor(), KUtils::AColor(e.r, e.g, e.b, e.a)) << x << ", " << y << " level " << level;
    }
}

TEST(ExrTextureFile, ReadsTilesOfEveryLevelAtLevelCoordinates) {
  const std::string path = fixtures::tempPath("tiles.exr");
  // A 40 x 20 image in 16 x 16 tiles gives 3 x 2 tiles at level 0, and ROUND_DOWN makes level 1 20
  // x 10.
  writeTiledExr(path, 40, 20, 16, 16, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern);
  ExrTextureFile texture = openTexture(path);
  Sink sink;
  sink.setSize(48, 32);  // whole tiles: the edge tiles are written at their full size
  ASSERT_TRUE(sink.allocate());
  for (int tileY = 0; tileY < 2; ++tileY)
    for (int tileX = 0; tileX < 3; ++tileX)
      ASSERT_EQ(texture.readTile(tileX, tileY, 0, sink).code(), 0);
  expectTile(sink, 2, 1, 0, 40, 20);
  expectTile(sink, 0, 0, 0, 40, 20);
  ASSERT_EQ(texture.readTile(0, 0, 1, sink).code(), 0);
  expectTile(sink, 0, 0, 1, 20, 10);
}

// The byte offset of the first tile chunk: after the header's attributes comes the offset table.
uint64_t firstTileOffset(const std::vector<uint8_t>& bytes) {
  // Skips the magic number and the version field, four bytes each.
  size_t pos = 8;
  // Each attribute is name, type, a four-byte size and the value; a zero byte in place of a name
  // ends the header.
  while (bytes[pos] != 0) {
    pos += std::strlen(reinterpret_cast<const char*>(&bytes[pos])) + 1;  // name
    pos += std::strlen(reinterpret_cast<const char*>(&bytes[pos])) + 1;  // type
    int32_t size;
    std::memcpy(&size, &bytes[pos], 4);
    pos += 4 + static_cast<size_t>(size);
  }
  uint64_t offset;
  // Past that ending zero comes the offset table, whose first entry is the chunk of tile (0, 0) at
  // level 0.
  std::memcpy(&offset, &bytes[pos + 1], 8);
  return offset;
}

TEST(ExrTextureFile, CorruptTileIsReportedAndTheNextTileStillReads) {
  const std::string path = fixtures::tempPath("corrupt_tile.exr");
  writeTiledExr(path, 40, 20, 16, 16, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern, Imf::NO_COMPRESSION);
  std::vector<uint8_t> bytes = fixtures::readBytes(path);
  const uint64_t chunk = firstTileOffset(bytes);
  ASSERT_LT(chunk + 4, bytes.size());
  // A tile chunk begins with its tile's x coordinate, stored little-endian, so this byte rewrites
  // it.
  bytes[chunk] = 7;  // tile (0, 0) of level 0 now names itself tile (7, 0)
  fixtures::writeBytes(path, bytes);
  ExrTextureFile texture = openTexture(path);
  Sink sink;
  sink.setSize(48, 32);
  ASSERT_TRUE(sink.allocate());
  testing::internal::CaptureStderr();
  EXPECT_EQ(texture.readTile(0, 0, 0, sink).code(), 2);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.back(), '\n');
  // The failed tile leaves the reader open and usable, so a neighbouring tile still reads in full.
  ASSERT_EQ(texture.readTile(1, 0, 0, sink).code(), 0);
  expectTile(sink, 1, 0, 0, 40, 20);
}

TEST(ExrTextureFile, MissingFileLeavesTheReaderUnopened) {
  ExrTextureFile texture;
  texture.path = fixtures::tempPath("no_such_texture.exr");
  texture.info.tileWidth = 16;
  texture.info.tileHeight = 16;
  Sink sink;
  testing::internal::CaptureStderr();
  EXPECT_EQ(texture.readTile(0, 0, 0, sink).code(), 2);
  testing::internal::GetCapturedStderr();
  // open threw before opened was set, and no tile buffer was kept.
  EXPECT_EQ(texture.reader->opened, 0);
  EXPECT_EQ(texture.reader->tileBuffer, nullptr);
}

// Render threads ask for different tiles of one texture at once.
TEST(ExrTextureFile, TilesReadFromSeveralThreads) {
  const std::string path = fixtures::tempPath("threaded_tiles.exr");
  writeTiledExr(path, 64, 64, 16, 16, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern);
  ExrTextureFile texture = openTexture(path);
  Sink sink;
  sink.setSize(64, 64);
  ASSERT_TRUE(sink.allocate());
  std::vector<std::thread> threads;
  // One slot per thread, so no two threads write the same int; OR-ing the codes keeps any failure
  // visible.
  int codes[4] = {};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Thread t reads row t of tiles, so every thread writes a different part of the sink.
      for (int tileX = 0; tileX < 4; ++tileX)
        codes[t] |= texture.readTile(tileX, t, 0, sink).code();
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(codes[t], 0);
  for (int tileY = 0; tileY < 4; ++tileY)
    for (int tileX = 0; tileX < 4; ++tileX)
      expectTile(sink, tileX, tileY, 0, 64, 64);
}

}  // namespace
