/*
 * Tests the Targa reader with files built byte by byte. tgaHeader writes the 18-byte header, pixel
 * bytes are appended, and each file is loaded through LoadTgaFile, ReadTgaInfo or LoadImageFile
 * into a CheckedSink whose pixels are compared. The cases cover orientation bits, run-length
 * packets that cross rows or overrun the image, depths without a colour rule, finding the reader
 * by name and by content, header-only reads, and malformed files that must be refused with a given
 * error code.
 */
#include "imagefile/tga_reader.h"

#include <gtest/gtest.h>

#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/hostile_files.h"
#include "imagefile/load_image_file.h"

namespace {

// Field order: ID length, no colour map, image type, five zero colour-map bytes, zero origins,
// width, height, depth, descriptor, then idLength bytes of 'i'. Masking stores a negative size as
// its 16-bit two's complement, which the reader sign-extends back.
ByteFixture tgaHeader(int imageType, int width, int height, int depth, int descriptor, int idLength = 0) {
  ByteFixture f;
  f.u8(idLength).u8(0).u8(imageType).fill(5, 0).le16(0).le16(0);
  f.le16(unsigned(width) & 0xFFFF).le16(unsigned(height) & 0xFFFF).u8(depth).u8(descriptor);
  f.fill(idLength, 'i');
  return f;
}

// Every fixture goes to one name, so each write replaces the previous file; it must be loaded
// before the next write.
std::string write(const ByteFixture& f) { return f.write("tga_reader_test.tga"); }

// A 3 x 2 image of 24-bit pixels numbered by their place in the file.
ByteFixture numberedTrueColour(int descriptor) {
  // An ID field of three bytes checks that the reader skips it before the pixels.
  ByteFixture f = tgaHeader(2, 3, 2, 24, descriptor, 3);
  for (unsigned i = 1; i <= 6; ++i)
    f.bytes({i, 0x10 + i, 0x20 + i});  // blue, green, red
  return f;
}

uint32_t numbered(unsigned i) { return 0xFF000000u | (0x20 + i) << 16 | (0x10 + i) << 8 | i; }

TEST(TgaReader, OrientationBitsPlaceRowsAndColumns) {
  // Descriptor 0 is bottom-up, so file pixels 1 to 3 land in the lower row; 0x10 also mirrors each
  // row, putting 6, 5, 4 on top.
  struct Case {
    int descriptor;
    std::vector<uint32_t> pixels;  // rows from the top
  } cases[] = {
      {0x00, {numbered(4), numbered(5), numbered(6), numbered(1), numbered(2), numbered(3)}},
      {0x20, {numbered(1), numbered(2), numbered(3), numbered(4), numbered(5), numbered(6)}},
      {0x10, {numbered(6), numbered(5), numbered(4), numbered(3), numbered(2), numbered(1)}},
      {0x30, {numbered(3), numbered(2), numbered(1), numbered(6), numbered(5), numbered(4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    CheckedSink sink;
    ImgInfo info;
    ASSERT_EQ(LoadTgaFile(write(numberedTrueColour(c.descriptor)).c_str(), sink, &info).code(), 0);
    EXPECT_EQ(sink.argbPixels(), c.pixels);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.channels, 3);
    EXPECT_EQ(info.bytesPerPixel, 3);
  }
}

TEST(TgaReader, RunLengthPacketsCrossRowsAndEndWithTheImage) {
  // 3 x 2 grey, top row first: a run of 4 crosses into the second row, then a raw packet of 2,
  // then a run that claims 100 pixels when none remain.
  ByteFixture f = tgaHeader(11, 3, 2, 8, 0x20);
  // 0x83 repeats 0x40 four times and 0x01 is a raw packet of 2 (0x01, 0x02); all six pixels are
  // then placed, so the loop ends and 0xE3, a run of 100, and 0x99 are never read.
  f.bytes({0x83, 0x40, 0x01, 0x01, 0x02, 0xE3, 0x99});
  CheckedSink sink;
  ASSERT_EQ(LoadTgaFile(write(f).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argbPixels(),
            (std::vector<uint32_t>{0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFF010101, 0xFF020202}));
}

TEST(TgaReader, RunLengthThirtyTwoBitKeepsAlphaAndStopsMidPacket) {
  // 2 x 1, bottom-up: a raw packet of 3 pixels of which only 2 are needed.
  ByteFixture f = tgaHeader(10, 2, 1, 32, 0x00);
  // 0x02 is a raw packet of 3; bytes 1 to 4 and 5 to 8 fill the two pixels as blue, green, red,
  // alpha, and the third pixel is never read.
  f.bytes({0x02, 1, 2, 3, 4, 5, 6, 7, 8});
  CheckedSink sink;
  ASSERT_EQ(LoadTgaFile(write(f).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0x04030201, 0x08070605}));
}

TEST(TgaReader, DepthsWithoutAColourRule) {
  // 16 bits: two bytes a pixel, every pixel 0. 15 bits: one byte a pixel, read as grey.
  ByteFixture sixteen = tgaHeader(2, 2, 1, 16, 0);
  sixteen.bytes({0xFF, 0xFF, 0xFF, 0xFF});
  CheckedSink sink;
  ASSERT_EQ(LoadTgaFile(write(sixteen).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0, 0}));

  ByteFixture fifteen = tgaHeader(3, 2, 1, 15, 0);
  fifteen.bytes({0x11, 0x22});
  ASSERT_EQ(LoadTgaFile(write(fifteen).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF111111, 0xFF222222}));
}

// The raw formats' rows of the reader table: by name first, then by content.
TEST(TgaReader, RowsOfTheRawFormatsAreReachedByNameAndByContent) {
  // Bytes 3, 2, 1 are blue, green, red, so the pixel reads 0xFF010203.
  ByteFixture tga = tgaHeader(2, 1, 1, 24, 0);
  tga.bytes({3, 2, 1});
  CheckedSink sink;
  ASSERT_EQ(LoadImageFile(tga.write("named.tga").c_str(), nullptr, nullptr, sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argb(0, 0), 0xFF010203u);
  // The BMP reader refuses it; the content test then finds the Targa header.
  ASSERT_EQ(LoadImageFile(tga.write("targa_named.bmp").c_str(), nullptr, nullptr, sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argb(0, 0), 0xFF010203u);
  // Content of the other raw formats found from a name that fits none of them.
  ByteFixture sgi;
  sgi.be16(474).u8(0).u8(1).be16(2).be16(1).be16(1).be16(1).fill(500, 0).u8(0x42);
  ASSERT_EQ(LoadImageFile(sgi.write("sgi.unknown").c_str(), nullptr, nullptr, sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argb(0, 0), 0xFF424242u);
  ByteFixture hdr;
  hdr.text("#?RADIANCE\n\n-Y 1 +X 1\n").bytes({128, 0, 0, 129});
  ASSERT_EQ(LoadImageFile(hdr.write("hdr.unknown").c_str(), nullptr, nullptr, sink, nullptr).code(), 0);
  EXPECT_EQ(sink.rgba(0, 0), KUtils::AColor(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(TgaReader, InfoReadsTheHeaderOnly) {
  ImgInfo info;
  // Image type 1 passes here because ReadTgaInfo checks only the header's length and size; 32 bits
  // give four channels and four bytes.
  ASSERT_EQ(ReadTgaInfo(write(tgaHeader(1, 640, 480, 32, 0)).c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 480);
  EXPECT_EQ(info.bitsPerPixel, 32);
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.bytesPerPixel, 4);

  ByteFixture seventeen = tgaHeader(2, 1, 1, 24, 0);
  // A header one byte short is a format error (3) in both entry points.
  seventeen.data().resize(17);
  EXPECT_EQ(ReadTgaInfo(write(seventeen).c_str(), info).code(), 3);
  CheckedSink sink;
  EXPECT_EQ(LoadTgaFile(write(seventeen).c_str(), sink, nullptr).code(), 3);
  EXPECT_EQ(ReadTgaInfo(write(tgaHeader(2, -5, 4, 24, 0)).c_str(), info).code(), 3);
}

TEST(TgaReader, HostileFilesGiveTheirErrorWithoutStrayWrites) {
  // A 4 x 4 run-length image needs at least one packet of 4 bytes; only three follow, so it is
  // refused before decoding with the read error (2).
  ByteFixture truncatedRun = tgaHeader(10, 4, 4, 24, 0);
  truncatedRun.bytes({0x8F, 1, 2});
  ByteFixture runOfNothing = tgaHeader(10, 200, 200, 24, 0);
  runOfNothing.fill(1000, 0xFF);
  // 4 x 4 x 3 = 48 bytes are needed and 47 are given.
  ByteFixture rawCut = tgaHeader(2, 4, 4, 24, 0);
  rawCut.fill(47, 1);
  // Zero width fails the size check (3) before any packet is looked at.
  ByteFixture zeroAreaRun = tgaHeader(10, 0, 5, 24, 0);
  zeroAreaRun.bytes({0xFF, 1, 2, 3});
  ByteFixture idPastEnd = tgaHeader(2, 1, 1, 24, 0);
  idPastEnd.data()[0] = 200;
  // Each row names the case, its bytes and the expected code: 3 for a format error, 2 for a read
  // error, 5 for an unsupported depth, as loadTgaStream returns them. Depth 48 gives six bytes a
  // pixel and depth 4 none, both outside 1 to 4; the 32767 x 32767 row fails the size check before
  // the data is measured.
  const std::vector<HostileFile> rows = {
      {"colour-mapped image type", tgaHeader(1, 1, 1, 8, 0), 3},
      {"negative width", tgaHeader(2, -3, 2, 24, 0), 3},
      {"negative height", tgaHeader(10, 3, -2, 24, 0), 3},
      {"run-length file of zero area", zeroAreaRun, 3},
      {"depth above 32 bits", tgaHeader(2, 1, 1, 48, 0).fill(6, 0), 5},
      {"depth below 8 bits", tgaHeader(2, 1, 1, 4, 0).fill(1, 0), 5},
      {"run packet cut short", truncatedRun, 2},
      {"runs that cannot cover the image", runOfNothing, 2},
      {"raw pixels cut short", rawCut, 2},
      {"identification field past the end", idPastEnd, 2},
      {"size far beyond the data", tgaHeader(2, 16000, 16000, 32, 0).fill(16, 0), 2},
      {"run-length size far beyond the data", tgaHeader(10, 16000, 16000, 32, 0).fill(160, 0), 2},
      {"area above the limit", tgaHeader(10, 32767, 32767, 32, 0).fill(16, 0), 3},
  };
  expectRefused(LoadTgaFile, rows, "tga_hostile.tga");
}

}  // namespace
