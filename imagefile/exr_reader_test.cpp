#include "imagefile/exr_reader.h"

#include <Iex.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/byte_fixture.h"
#include "imagefile/exr_chunk_check.h"
#include "imagefile/exr_header_check.h"
#include "imagefile/exr_test_writer.h"
#include "imagefile/test_fixtures.h"

namespace {

using Sink = KUtils::Array2D<AColorEXR>;

Imf::Header headerWithWindows(const Imath::Box2i& dataWindow, const Imath::Box2i& displayWindow) {
  Imf::Header header(displayWindow, dataWindow);
  return header;
}

TEST(ExrReader, DataWindowBecomesTheSinkOrigin) {
  const std::string path = fixtures::tempPath("data_window.exr");
  writeScanlineExr(path, headerWithWindows(Imath::Box2i({10, 20}, {109, 69}), Imath::Box2i({0, 0}, {199, 99})), exrPattern);
  Sink sink;
  ImgInfo info;
  ASSERT_EQ(LoadExrFile(path.c_str(), sink, &info).code(), 0);
  EXPECT_EQ(info.width, 100);
  EXPECT_EQ(info.height, 50);
  EXPECT_EQ(info.bitsPerPixel, 32);
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.bytesPerPixel, 0);
  EXPECT_EQ(info.dataWindow.x, 10);
  EXPECT_EQ(info.dataWindow.y, 20);
  EXPECT_EQ(info.dataWindow.width, 100);
  EXPECT_EQ(info.dataWindow.height, 50);
  EXPECT_EQ(info.displayWindow.width, 200);
  EXPECT_EQ(info.displayWindow.height, 100);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      const Imf::Rgba expected = exrPattern(x + 10, y + 20, 0);
      const KUtils::AColor actual = sink.texel(x, y)->getColor();
      ASSERT_EQ(actual, KUtils::AColor(expected.r, expected.g, expected.b, expected.a)) << x << ", " << y;
    }
}

// Flat images pack as far as each compression goes; none of them is taken for a chunk too short for its
// lines, tiled or not.
TEST(ExrReader, FlatImagesLoadInEveryCompression) {
  const Imf::Rgba grey(0.5f, 0.5f, 0.5f, 1.0f);
  const auto flat = [&](int, int, int) { return grey; };
  for (int compression = Imf::NO_COMPRESSION; compression < Imf::NUM_COMPRESSION_METHODS; ++compression) {
    SCOPED_TRACE(compression);
    Imf::Header header(4096, 64);
    header.compression() = static_cast<Imf::Compression>(compression);
    const std::string scanlines = fixtures::tempPath("flat.exr"), tiles = fixtures::tempPath("flat_tiled.exr");
    writeScanlineExr(scanlines, header, flat);
    writeTiledExr(tiles, 4096, 64, 256, 64, Imf::ONE_LEVEL, Imf::ROUND_DOWN, flat, header.compression());
    for (const std::string& path : {scanlines, tiles}) {
      Sink sink;
      ASSERT_EQ(LoadExrFile(path.c_str(), sink, nullptr).code(), 0);
      EXPECT_NEAR(sink.texel(4095, 63)->getColor().g, 0.5f, 0.001f);  // the DWA compressions are lossy
    }
  }
}

// A window far from the origin: the frame buffer offset must not overflow an int.
TEST(ExrReader, DataWindowFarBelowTheOrigin) {
  const std::string path = fixtures::tempPath("far_window.exr");
  const Imath::Box2i window({-5, -40000000}, {1000, -39999998});
  writeScanlineExr(path, headerWithWindows(window, window), exrPattern);
  Sink sink;
  ImgInfo info;
  ASSERT_EQ(LoadExrFile(path.c_str(), sink, &info).code(), 0);
  EXPECT_EQ(info.width, 1006);
  EXPECT_EQ(info.height, 3);
  const Imf::Rgba expected = exrPattern(1000, -39999998, 0);
  EXPECT_EQ(sink.texel(1005, 2)->getColor(), KUtils::AColor(expected.r, expected.g, expected.b, expected.a));
}

TEST(ExrReader, ReadExrInfoFillsBothWindows) {
  const std::string path = fixtures::tempPath("info.exr");
  writeScanlineExr(path, headerWithWindows(Imath::Box2i({1, 2}, {4, 8}), Imath::Box2i({0, 0}, {9, 9})), exrPattern);
  ImgInfo info;
  info.bytesPerPixel = 77;
  ASSERT_EQ(ReadExrInfo(path.c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 7);
  EXPECT_EQ(info.bytesPerPixel, 0);
  EXPECT_EQ(info.dataWindow.x, 1);
  EXPECT_EQ(info.dataWindow.y, 2);
  EXPECT_EQ(info.displayWindow.width, 10);
}

// Writers keep their tile size on images smaller than a tile: such a file is read like any other.
TEST(ExrReader, TilesLargerThanTheImageLoad) {
  const std::string path = fixtures::tempPath("large_tiles.exr");
  writeTiledExr(path, 300, 300, 512, 512, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern);
  Sink sink;
  ImgInfo info;
  ASSERT_EQ(LoadExrFile(path.c_str(), sink, &info).code(), 0);
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 300);
  for (int y = 0; y < 300; y += 23)
    for (int x = 0; x < 300; x += 29) {
      const Imf::Rgba expected = exrPattern(x, y, 0);
      ASSERT_EQ(sink.texel(x, y)->getColor(), KUtils::AColor(expected.r, expected.g, expected.b, expected.a)) << x << ", " << y;
    }
  ImgInfo header;
  ASSERT_EQ(ReadExrInfo(path.c_str(), header).code(), 0);
  EXPECT_EQ(header.dataWindow.width, 300);
}

TEST(ExrReader, PngFileGivesAReadError) {
  const std::string path = fixtures::tempPath("not_exr.exr");
  fixtures::writeBytes(path, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  ImgInfo info;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadExrInfo(path.c_str(), info).code(), 2);
  Sink sink;
  EXPECT_EQ(LoadExrFile(path.c_str(), sink, &info).code(), 2);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find(path), std::string::npos) << messages;
}

// Lines that end a few blocks into the image: the sink was made for them, and is released again.
TEST(ExrReader, LinesCutOffLeaveNoStorage) {
  const std::string path = fixtures::tempPath("cut_off.exr");
  writeScanlineExr(path, Imf::Header(16, 200), exrPattern);
  const std::vector<uint8_t> whole = fixtures::readBytes(path);
  fixtures::writeBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 4)));
  Sink sink;
  ImgInfo info;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadExrFile(path.c_str(), sink, &info).code(), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(sink.isEmpty());
}

// The offset of an attribute's size field in a file's header; its value follows.
size_t attributeSizeOffset(const std::vector<uint8_t>& bytes, const std::string& name, const std::string& type) {
  const std::string key = name + std::string(1, '\0') + type + std::string(1, '\0');
  const std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find(key);
  return at == std::string::npos ? 0 : at + key.size();
}

void putInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// One header attribute as the file stores it: name, type, value size, value.
ByteFixture& exrAttribute(ByteFixture& file, const std::string& name, const std::string& type, const ByteFixture& value) {
  file.text(name).u8(0).text(type).u8(0).le32(static_cast<uint32_t>(value.size())).append(value.data());
  return file;
}

ByteFixture exrBox(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  return ByteFixture().le32(uint32_t(minX)).le32(uint32_t(minY)).le32(uint32_t(maxX)).le32(uint32_t(maxY));
}

// A single-part header of one half channel "Y", uncompressed, with the given data window (also the
// display window); tiled when a tile description is given. The header ends the file: no offset table, no
// pixels.
ByteFixture exrHeaderOnly(const ByteFixture& dataWindow, const ByteFixture* tiles) {
  ByteFixture file;
  file.le32(20000630).le32(tiles ? 0x202 : 2);
  exrAttribute(file, "channels", "chlist", ByteFixture().text("Y").u8(0).le32(1).le32(0).le32(1).le32(1).u8(0));
  exrAttribute(file, "compression", "compression", ByteFixture().u8(0));
  exrAttribute(file, "dataWindow", "box2i", dataWindow);
  exrAttribute(file, "displayWindow", "box2i", dataWindow);
  exrAttribute(file, "lineOrder", "lineOrder", ByteFixture().u8(0));
  exrAttribute(file, "pixelAspectRatio", "float", ByteFixture().le32(0x3F800000));
  exrAttribute(file, "screenWindowCenter", "v2f", ByteFixture().le32(0).le32(0));
  exrAttribute(file, "screenWindowWidth", "float", ByteFixture().le32(0x3F800000));
  if (tiles)
    exrAttribute(file, "tiles", "tiledesc", *tiles);
  return file.u8(0);
}

// 16384 x 16384 in tiles of one pixel: 2^28 chunks (more again with rip-map levels) declared in a file of a
// few hundred bytes. Each chunk was asked for in turn, half a minute and more before the refusal.
ByteFixture tilesWithoutOffsetTable(unsigned levelMode) {
  const ByteFixture tiles = ByteFixture().le32(1).le32(1).u8(levelMode);
  return exrHeaderOnly(exrBox(0, 0, 16383, 16383), &tiles);
}

// A header naming its data window twice: 1 x 1, then 13416195 x 112129. The library keeps the second and
// sizes its line buffers by it (gigabytes, given more channels and a compression of many lines).
ByteFixture dataWindowGivenTwice() {
  ByteFixture file = exrHeaderOnly(exrBox(0, 0, 0, 0), nullptr);
  file.data().pop_back();
  exrAttribute(file, "dataWindow", "box2i", exrBox(0, 0, 13416194, 112128));
  return file.u8(0).le32(0).le32(0);  // the 1 x 1 window's one offset, made 0
}

// The refusal comes from the offset table's size alone, before any chunk is asked for.
TEST(ExrReader, ChunkCheckRefusesAFileTooSmallForItsOffsetTable) {
  const std::string path = fixtures::tempPath("no_offset_table.exr");
  fixtures::writeBytes(path, tilesWithoutOffsetTable(0).data());
  EXPECT_FALSE(exrChunksCanHoldTheirPixels(path.c_str()));
  // A tiled file that holds its table and chunks passes.
  writeTiledExr(path, 64, 48, 16, 16, Imf::MIPMAP_LEVELS, Imf::ROUND_DOWN, exrPattern);
  EXPECT_TRUE(exrChunksCanHoldTheirPixels(path.c_str()));
}

// The library keeps the last value of a name given twice: the header check refuses the header rather than
// judge a value the library will not use.
TEST(ExrReader, HeaderCheckRefusesAnAttributeGivenTwice) {
  const std::string path = fixtures::tempPath("given_twice.exr");
  fixtures::writeBytes(path, exrHeaderOnly(exrBox(0, 0, 0, 0), nullptr).data());
  EXPECT_TRUE(exrHeaderWithinLimits(path.c_str()));
  fixtures::writeBytes(path, dataWindowGivenTwice().data());
  EXPECT_THROW(exrHeaderWithinLimits(path.c_str()), Iex::InputExc);
}

struct HostileExr {
  const char* reason;
  std::vector<uint8_t> bytes;
  int code;
  int infoCode;
};

TEST(ExrReader, HostileFilesGiveTheirErrorCodes) {
  const std::string validPath = fixtures::tempPath("valid_small.exr");
  writeScanlineExr(validPath, Imf::Header(8, 4), exrPattern);
  const std::vector<uint8_t> valid = fixtures::readBytes(validPath);
  const size_t box = attributeSizeOffset(valid, "dataWindow", "box2i") + 4;
  const size_t compressionSize = attributeSizeOffset(valid, "compression", "compression");
  const size_t channelsSize = attributeSizeOffset(valid, "channels", "chlist");
  ASSERT_NE(box, 4u);
  ASSERT_NE(compressionSize, 0u);
  ASSERT_NE(channelsSize, 0u);
  const auto withDataWindow = [&](int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    std::vector<uint8_t> bytes = valid;
    putInt(bytes, box, minX);
    putInt(bytes, box + 4, minY);
    putInt(bytes, box + 8, maxX);
    putInt(bytes, box + 12, maxY);
    return bytes;
  };
  const auto withAttributeSize = [&](size_t sizeOffset, int32_t size) {
    std::vector<uint8_t> bytes = valid;
    putInt(bytes, sizeOffset, size);
    return bytes;
  };
  // A preview of 30000 x 30000 pixels declared in 8 bytes: the library would allocate 3.6 GB for it.
  std::vector<uint8_t> withPreview = valid;
  const std::string preview = std::string("thumb") + '\0' + "preview" + '\0';
  std::vector<uint8_t> previewAttribute(preview.begin(), preview.end());
  for (int32_t v : {8, 30000, 30000})
    for (int i = 0; i < 4; ++i)
      previewAttribute.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  withPreview.insert(withPreview.begin() + 8, previewAttribute.begin(), previewAttribute.end());
  // A tiled file whose tiles are patched to 2048 x 65536 on its 8 x 4 image.
  const std::string tiledPath = fixtures::tempPath("valid_tiled.exr");
  writeTiledExr(tiledPath, 8, 4, 4, 4, Imf::ONE_LEVEL, Imf::ROUND_DOWN, exrPattern);
  std::vector<uint8_t> hugeTiles = fixtures::readBytes(tiledPath);
  const size_t tiles = attributeSizeOffset(hugeTiles, "tiles", "tiledesc") + 4;
  ASSERT_NE(tiles, 4u);
  putInt(hugeTiles, tiles, 2048);
  putInt(hugeTiles, tiles + 4, 65536);
  const std::vector<HostileExr> cases = {
      {"valid baseline", valid, 0, 0},
      {"valid tiled baseline", fixtures::readBytes(tiledPath), 0, 0},
      {"tiles far larger than the data window (the library would allocate one)", hugeTiles, 3, 3},
      // A fuzzer's find, kept as fuzz/corpus/exr/crash-tiles-without-data-window.exr: channels and a tile
      // description of 2048 x 65536 but no data window; the library allocated 1-2 GB for a tile buffer.
      {"crash-tiles-without-data-window.exr",
       ByteFixture()
           .hex("762f3101020200006368616e6e656c730063686c69737400490000004100010000000000000001000000010000004200010000"
                "000000000001000000010000004700010000000000000001000000010000005200010000000000000001000000010000000074"
                "696c65730074696c6564657363000900000000080000000001000100")
           .data(),
       3, 3},
      // Chunks whose packed data unpacks to less than their lines: the library handed out the rest of its line
      // buffer, stale bytes, as pixels. Kept in the OpenEXR seed corpus; a file of such chunks the size of these
      // declaring 16000 x 16000 loaded 4 GB of them (19 s for zip chunks, 3 s for run-length ones).
      // crash-zip-chunks-inflating-short.exr: 4096 x 32, two zip chunks that each inflate to one line of 16.
      {"crash-zip-chunks-inflating-short.exr",
       ByteFixture()
           .hex("762f3101020000006368616e6e656c730063686c6973740049000000410001000000000000000100000001000000420001000000"
                "00000000010000000100000047000100000000000000010000000100000052000100000000000000010000000100000000636f6d"
                "7072657373696f6e00636f6d7072657373696f6e0001000000036461746157696e646f7700626f78326900100000000000000000"
                "000000ff0f00001f000000646973706c617957696e646f7700626f78326900100000000000000000000000ff0f00001f0000006c"
                "696e654f72646572006c696e654f72646572000100000000706978656c417370656374526174696f00666c6f6174000400000000"
                "00803f73637265656e57696e646f7743656e746572007632660008000000000000000000000073637265656e57696e646f775769"
                "64746800666c6f617400040000000000803f005b010000000000009701000000000000000000003400000078daedc10101000000"
                "8090feafee080a000000000000000000000000000000000000000000000000000000000000001880000001100000003400000078"
                "daedc101010000008090feafee080a000000000000000000000000000000000000000000000000000000000000001880000001")
           .data(),
       2, 0},
      // crash-rle-chunks-one-run-each.exr: 4096 x 4, each line's run-length chunk a single run of 128 bytes.
      {"crash-rle-chunks-one-run-each.exr",
       ByteFixture()
           .hex("762f3101020000006368616e6e656c730063686c6973740049000000410001000000000000000100000001000000420001000000"
                "00000000010000000100000047000100000000000000010000000100000052000100000000000000010000000100000000636f6d"
                "7072657373696f6e00636f6d7072657373696f6e0001000000016461746157696e646f7700626f78326900100000000000000000"
                "000000ff0f000003000000646973706c617957696e646f7700626f78326900100000000000000000000000ff0f0000030000006c"
                "696e654f72646572006c696e654f72646572000100000000706978656c417370656374526174696f00666c6f6174000400000000"
                "00803f73637265656e57696e646f7743656e746572007632660008000000000000000000000073637265656e57696e646f775769"
                "64746800666c6f617400040000000000803f006b0100000000000075010000000000007f01000000000000890100000000000000"
                "000000020000007f0001000000020000007f0002000000020000007f0003000000020000007f00")
           .data(),
       2, 0},
      // crash-uncompressed-lines-short.exr: 4096 x 4, each uncompressed line 8 bytes long.
      {"crash-uncompressed-lines-short.exr",
       ByteFixture()
           .hex("762f3101020000006368616e6e656c730063686c6973740049000000410001000000000000000100000001000000420001000000"
                "00000000010000000100000047000100000000000000010000000100000052000100000000000000010000000100000000636f6d"
                "7072657373696f6e00636f6d7072657373696f6e0001000000006461746157696e646f7700626f78326900100000000000000000"
                "000000ff0f000003000000646973706c617957696e646f7700626f78326900100000000000000000000000ff0f0000030000006c"
                "696e654f72646572006c696e654f72646572000100000000706978656c417370656374526174696f00666c6f6174000400000000"
                "00803f73637265656e57696e646f7743656e746572007632660008000000000000000000000073637265656e57696e646f775769"
                "64746800666c6f617400040000000000803f006b010000000000007b010000000000008b010000000000009b0100000000000000"
                "00000008000000000000000000000001000000080000000000000000000000020000000800000000000000000000000300000008"
                "0000000000000000000000")
           .data(),
       2, 0},
      // crash-tiles-without-offset-table.exr: no room for the offset table of its 2^28 chunks.
      {"crash-tiles-without-offset-table.exr", tilesWithoutOffsetTable(0).data(), 2, 2},
      {"rip-mapped tiles without an offset table", tilesWithoutOffsetTable(2).data(), 2, 2},
      // crash-data-window-given-twice.exr: the header check read the first window, the library the second.
      {"crash-data-window-given-twice.exr", dataWindowGivenTwice().data(), 2, 2},
      {"empty data window", withDataWindow(0, 0, -1, -1), 3, 3},
      {"width above the side limit", withDataWindow(0, 0, 70000, 3), 3, 3},
      {"area above the pixel limit", withDataWindow(0, 0, 30000, 30000), 3, 3},
      {"huge negative origin", withDataWindow(-2000000000, 0, 7, 3), 3, 3},
      {"a billion lines (the library would allocate their offset table)", withDataWindow(0, 0, 0, 1 << 30), 3, 3},
      {"attribute value past the end of the file", withAttributeSize(channelsSize, 0x7FFFFFF0), 2, 2},
      {"attribute of negative size", withAttributeSize(channelsSize, -5), 2, 2},
      {"channel list shorter than its entries", withAttributeSize(channelsSize, 20), 2, 2},
      {"channel list whose end lies past its size (the library would read on into the next attribute)",
       withAttributeSize(channelsSize, 72), 2, 2},
      {"fixed-size attribute declared larger (the library would read on from the wrong place)",
       withAttributeSize(compressionSize, 272), 2, 2},
      {"preview whose pixels its size cannot hold", withPreview, 2, 2},
      {"truncated after the header", std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(box) + 40), 2, 2},
      {"magic number only", {0x76, 0x2F, 0x31, 0x01}, 2, 2},
      {"empty file", {}, 2, 2},
  };
  for (const HostileExr& c : cases) {
    const std::string path = fixtures::tempPath("hostile.exr");
    fixtures::writeBytes(path, c.bytes);
    Sink sink;
    ImgInfo info;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadExrFile(path.c_str(), sink, &info).code(), c.code) << c.reason;
    // Storage is made before the lines are read; a file that fails leaves none behind.
    EXPECT_EQ(sink.isEmpty(), c.code != 0) << c.reason;
    EXPECT_EQ(ReadExrInfo(path.c_str(), info).code(), c.infoCode) << c.reason;
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
