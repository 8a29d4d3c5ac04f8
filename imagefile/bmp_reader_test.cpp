/*
 * Tests the bitmap reader by building files byte by byte from a BmpLayout, writing them to the
 * tests' temporary folder and loading them into a CheckedSink, which keeps the pixels as ARGB rows
 * from the top and counts any write outside the image. A result code of 0 means the load
 * succeeded. The hostile table at the end pairs malformed files with the code each must give: 2
 * where data runs short, 3 for a bad type, size or count, and 5 for what the reader does not
 * support.
 */
#include "imagefile/bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/hostile_files.h"

namespace {

// One file's description. The defaults give a 1 x 1, 24-bit, uncompressed bitmap with a 40-byte
// info header and no palette; pixels stays empty until a test fills it.
struct BmpLayout {
  int32_t width = 1;
  int32_t height = 1;
  int bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> palette;  // entries as stored: 0xFFRRGGBB with the fourth byte on top
  std::vector<uint8_t> pixels;    // the pixel rows as stored, bottom row first
  int64_t dataOffset = -1;        // -1: right after the palette
  uint32_t infoSize = 40;         // the info header's size; the bytes past the first 40 are zero
};

ByteFixture bmpFile(const BmpLayout& spec) {
  // The default offset is 14 file-header bytes, plus the info header (never under 40, the bytes
  // always written), plus 4 bytes per palette entry. For example, a 40-byte header and two entries
  // give 14 + 40 + 8 = 62.
  const uint32_t offset = spec.dataOffset >= 0 ? uint32_t(spec.dataOffset)
                                                : uint32_t(14 + std::max(spec.infoSize, 40u) + 4 * spec.palette.size());
  ByteFixture f;
  // The file header: "BM", the total size, two reserved zeros, then where the pixel rows start.
  f.text("BM").le32(uint32_t(offset + spec.pixels.size())).le16(0).le16(0).le32(offset);
  // Width and height are stored as their 32-bit patterns, so a negative height reaches the file in
  // two's complement. The plane count is 1.
  f.le32(spec.infoSize).le32(uint32_t(spec.width)).le32(uint32_t(spec.height)).le16(1).le16(spec.bitsPerPixel);
  // The image-size field is the number of pixel bytes given, so it drops any row padding a test
  // leaves out.
  f.le32(spec.compression).le32(uint32_t(spec.pixels.size())).le32(2835).le32(2835);
  f.le32(spec.coloursUsed).le32(0);
  // Only headers up to 1023 bytes get their zero tail. A header claiming 0x7FFFFFFF bytes is
  // written as 40 bytes, so it runs past the end of the file.
  if (spec.infoSize > 40 && spec.infoSize < 1024)
    f.fill(spec.infoSize - 40, 0);
  for (uint32_t entry : spec.palette)
    f.le32(entry);
  // Rows always follow the palette directly; dataOffset changes only the field in the header, not
  // where the bytes are.
  f.append(spec.pixels);
  return f;
}

BmpLayout withPixels(int32_t width, int32_t height, int bitsPerPixel) {
  BmpLayout spec;
  spec.width = width;
  spec.height = height;
  spec.bitsPerPixel = bitsPerPixel;
  return spec;
}

KUtils::ErrorChain load(const BmpLayout& spec, CheckedSink& sink, ImgInfo* info = nullptr) {
  // Every load rewrites the same file name, so each call reads the file just built from spec.
  return LoadBmpFile(bmpFile(spec).write("bmp_reader_test.bmp").c_str(), sink, info);
}

TEST(BmpReader, TrueColourRowsArePaddedToWholeWordsAndStoredBottomUp) {
  BmpLayout spec;
  spec.width = 3;
  spec.height = 2;
  // Rows of 9 pixel bytes take 12 bytes; the bottom row comes first.
  spec.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(load(spec, sink, &info).code(), 0);
  // Rows come out from the top, so the second stored row comes first. Each pixel is stored B, G,
  // R: 10, 11, 12 becomes 0xFF0C0B0A.
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110,
                                                     0xFF030201, 0xFF060504, 0xFF090807}));
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.bitsPerPixel, 24);
  EXPECT_EQ(info.channels, 3);
  EXPECT_EQ(info.bytesPerPixel, 0);
}

// The fourth byte is alpha, unless it is 0 in every pixel: then the bitmap has no alpha and is opaque.
TEST(BmpReader, ThirtyTwoBitPixelsKeepTheirFourthByteAsAlphaWhenAnyIsSet) {
  BmpLayout spec;
  spec.width = 2;
  spec.height = 2;
  spec.bitsPerPixel = 32;
  spec.pixels = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00, 0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66, 0x80};
  CheckedSink sink;
  ASSERT_EQ(load(spec, sink).code(), 0);
  // Only the last stored pixel has a fourth byte set (0x80), so every pixel keeps its own fourth
  // byte, including the 0x00 ones. That pixel is in the second stored row, which is the top row.
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0x00332211, 0x80665544, 0x00302010, 0x00605040}));
  // With the last nonzero fourth byte cleared, all are zero, so every pixel loads with alpha 0xFF.
  spec.pixels[15] = 0;
  ASSERT_EQ(load(spec, sink).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF332211, 0xFF665544, 0xFF302010, 0xFF605040}));
}

// Writers that stop at the last pixel byte leave the last row without its padding: every pixel is still there.
TEST(BmpReader, LastRowWithoutItsPaddingLoads) {
  const struct {
    const char* name;
    BmpLayout spec;
    std::vector<uint32_t> argb;
  } cases[] = {
      {"24 bits, 1 x 2, one pad byte missing",
       [] { BmpLayout s = withPixels(1, 2, 24); s.pixels = {1, 2, 3, 0xEE, 4, 5, 6}; return s; }(),
       {0xFF060504, 0xFF030201}},
      {"24 bits, top down, the bottom row's pad missing",
       [] { BmpLayout s = withPixels(1, -2, 24); s.pixels = {1, 2, 3, 0xEE, 4, 5, 6}; return s; }(),
       {0xFF030201, 0xFF060504}},
      {"8 bits, 5 x 2, three pad bytes missing",
       [] {
         BmpLayout s = withPixels(5, 2, 8);
         s.coloursUsed = 2;
         s.palette = {0x00112233, 0x00445566};
         // Each row takes 8 bytes. The top row, stored second, holds indices 1, 0, 1, 0, 1 and
         // stops without its three pad bytes, so 8 + 5 = 13 bytes.
         s.pixels = {0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 1, 0, 1, 0, 1};
         return s;
       }(),
       {0xFF445566, 0xFF112233, 0xFF445566, 0xFF112233, 0xFF445566, 0xFF112233, 0xFF112233, 0xFF112233,
        0xFF112233, 0xFF112233}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckedSink sink;
    ASSERT_EQ(load(c.spec, sink).code(), 0);
    EXPECT_EQ(sink.argbPixels(), c.argb);
  }
}

// A negative height stores the rows top down.
TEST(BmpReader, TopDownRowsLoadTheRightWayUp) {
  BmpLayout spec;
  spec.width = 1;
  spec.height = -3;
  // Top down, so the stored order is the order from the top, with one pad byte per 3-byte row.
  spec.pixels = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(load(spec, sink, &info).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF010101, 0xFF020202, 0xFF030303}));
  // The file stores -3; both the loader and ReadBmpInfo report the height as 3.
  EXPECT_EQ(info.height, 3);
  ASSERT_EQ(ReadBmpInfo(bmpFile(spec).write("bmp_info_test.bmp").c_str(), info).code(), 0);
  EXPECT_EQ(info.height, 3);
}

// The OS/2 2.x header of 64 bytes begins with the same 40 bytes as the Windows one and is read the same way.
TEST(BmpReader, Os2InfoHeaderIsReadAsTheWindowsOne) {
  for (const int bitsPerPixel : {24, 32}) {
    SCOPED_TRACE(bitsPerPixel);
    BmpLayout spec = withPixels(2, 1, bitsPerPixel);
    // With a size of 64, the builder writes 24 zero bytes after the first 40, and the default
    // offset grows by 24.
    spec.infoSize = 64;
    spec.pixels = bitsPerPixel == 24 ? std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}
                                     : std::vector<uint8_t>{1, 2, 3, 0x80, 4, 5, 6, 0x40};
    CheckedSink sink;
    ImgInfo info;
    ASSERT_EQ(load(spec, sink, &info).code(), 0);
    EXPECT_EQ(sink.argbPixels(), bitsPerPixel == 24 ? (std::vector<uint32_t>{0xFF030201, 0xFF060504})
                                                    : (std::vector<uint32_t>{0x80030201, 0x40060504}));
    ImgInfo header;
    ASSERT_EQ(ReadBmpInfo(bmpFile(spec).write("bmp_info_test.bmp").c_str(), header).code(), 0);
    EXPECT_EQ(header.width, 2);
    EXPECT_EQ(header.height, 1);
    // This expects 3 channels for 24 bits and 4 for 32.
    EXPECT_EQ(header.channels, bitsPerPixel / 8);
  }
}

// The palette starts after the info header, whatever its size (the 108- and 124-byte headers most tools write,
// the OS/2 2.x one of 64 bytes).
TEST(BmpReader, PaletteFollowsInfoHeadersOfAnySize) {
  for (const uint32_t infoSize : {40u, 52u, 64u, 108u, 124u}) {
    BmpLayout spec;
    spec.width = 2;
    spec.bitsPerPixel = 8;
    spec.coloursUsed = 2;
    spec.palette = {0x00112233, 0x00445566};
    // An 8-bit row two pixels wide is 2 index bytes plus 2 pad bytes. The pixels are index 1, then
    // index 0.
    spec.pixels = {1, 0, 0, 0};
    spec.infoSize = infoSize;
    CheckedSink sink;
    ASSERT_EQ(load(spec, sink).code(), 0) << infoSize;
    EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF445566, 0xFF112233})) << infoSize;
  }
}

TEST(BmpReader, OneBitRowsTakeTheMostSignificantBitFirst) {
  BmpLayout spec;
  spec.width = 33;
  spec.bitsPerPixel = 1;
  // coloursUsed is 0 here, so the palette holds 2^bits entries: two for 1 bit. In the hostile
  // table, ten entries for 8 bits fall short of 256.
  spec.palette = {0x00000000, 0x00FFFFFF};
  // 33 bits round up to two 32-bit words: a row of 8 bytes.
  spec.pixels = {0x80, 0x00, 0x00, 0x00, 0x80, 0xEE, 0xEE, 0xEE};
  CheckedSink sink;
  ASSERT_EQ(load(spec, sink).code(), 0);
  EXPECT_EQ(sink.argb(0, 0), 0xFFFFFFFFu);
  for (int x = 1; x < 32; ++x)
    EXPECT_EQ(sink.argb(x, 0), 0xFF000000u) << x;
  EXPECT_EQ(sink.argb(32, 0), 0xFFFFFFFFu);
}

TEST(BmpReader, FourBitRowsTakeTheHighNibbleForEvenColumns) {
  BmpLayout spec;
  spec.width = 9;
  spec.bitsPerPixel = 4;
  spec.coloursUsed = 3;
  spec.palette = {0xFF000000, 0xFF0000FF, 0x80FF0000};
  // 36 bits: a row of 8 bytes. Index 15 lies past the three stored entries and reads as opaque black.
  spec.pixels = {0x01, 0x21, 0x00, 0x00, 0xF0, 0xEE, 0xEE, 0xEE};
  CheckedSink sink;
  ASSERT_EQ(load(spec, sink).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000,
                                                     0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}));
}

// A palette entry's fourth byte is reserved: paletted bitmaps load opaque.
TEST(BmpReader, EightBitRowsIndexThePaletteAndLoadOpaque) {
  BmpLayout spec;
  spec.width = 5;
  spec.height = 2;
  spec.bitsPerPixel = 8;
  spec.palette.assign(256, 0);
  spec.palette[1] = 0x00112233;
  spec.palette[255] = 0x7FAABBCC;
  // The first stored row is y = 1, so (0,1) is index 1, (1,1) is index 255 and (2,1) is index 0.
  // The top row is all index 255.
  spec.pixels = {1, 255, 0, 0, 1, 0xEE, 0xEE, 0xEE,
                 255, 255, 255, 255, 255, 0xEE, 0xEE, 0xEE};
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(load(spec, sink, &info).code(), 0);
  EXPECT_EQ(sink.argb(0, 1), 0xFF112233u);
  EXPECT_EQ(sink.argb(1, 1), 0xFFAABBCCu);
  EXPECT_EQ(sink.argb(2, 1), 0xFF000000u);
  EXPECT_EQ(sink.argb(4, 0), 0xFFAABBCCu);
  EXPECT_EQ(info.channels, 1);
}

TEST(BmpReader, InfoDescribesOnlyTrueColourBitmaps) {
  BmpLayout spec;
  spec.width = 7;
  spec.height = 4;
  spec.bitsPerPixel = 32;
  const std::string path = bmpFile(spec).write("bmp_info_test.bmp");
  ImgInfo info;
  // Setting 99 first shows that ReadBmpInfo resets the data window's x to 0.
  info.dataWindow.x = 99;
  ASSERT_EQ(ReadBmpInfo(path.c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 7);
  EXPECT_EQ(info.height, 4);
  EXPECT_EQ(info.bitsPerPixel, 32);
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.dataWindow.x, 0);

  // Sizes above 32767 are reported whole, not cut to 16 bits.
  spec.width = 40000;
  ASSERT_EQ(ReadBmpInfo(bmpFile(spec).write("bmp_info_test.bmp").c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 40000);

  // A paletted bitmap makes ReadBmpInfo return 5, although LoadBmpFile loads it.
  spec.bitsPerPixel = 8;
  spec.palette.assign(256, 0);
  EXPECT_EQ(ReadBmpInfo(bmpFile(spec).write("bmp_info_test.bmp").c_str(), info).code(), 5);
}

TEST(BmpReader, MissingFileGivesTheOpenError) {
  CheckedSink sink;
  // A path that cannot be opened gives 1 from both entry points.
  EXPECT_EQ(LoadBmpFile("/nonexistent/none.bmp", sink, nullptr).code(), 1);
  ImgInfo info;
  EXPECT_EQ(ReadBmpInfo("/nonexistent/none.bmp", info).code(), 1);
}

std::vector<HostileFile> hostileBmps() {
  std::vector<HostileFile> rows;
  auto add = [&](const char* reason, ByteFixture file, int code) { rows.push_back({reason, std::move(file), code}); };
  // A well-formed 1 x 1, 24-bit file whose bytes the truncated cases copy.
  ByteFixture valid = bmpFile([] { BmpLayout s; s.pixels = {1, 2, 3, 0}; return s; }());

  ByteFixture shortHeader;
  // Ten bytes stop inside the 14-byte file header.
  shortHeader.data().assign(valid.data().begin(), valid.data().begin() + 10);
  add("file header cut short", shortHeader, 2);
  ByteFixture notBm = valid;
  notBm.data()[0] = 'X';
  add("type is not BM", notBm, 3);
  ByteFixture shortInfo;
  // Thirty bytes cover the file header but end before the 54th byte, where the 40-byte info header
  // ends.
  shortInfo.data().assign(valid.data().begin(), valid.data().begin() + 30);
  add("info header cut short", shortInfo, 2);
  add("run-length compression", bmpFile([] { BmpLayout s; s.compression = 1; return s; }()), 5);
  add("16 bits per pixel", bmpFile(withPixels(1, 1, 16)), 5);
  add("bit fields", bmpFile([] { BmpLayout s; s.compression = 3; s.bitsPerPixel = 32; return s; }()), 5);
  // The builder still writes 40 header bytes, so the refusal rests on the size field alone.
  add("OS/2 core header of 12 bytes", bmpFile([] { BmpLayout s; s.infoSize = 12; return s; }()), 5);
  add("info header running past the end, palette after it", bmpFile([] {
        BmpLayout s = withPixels(1, 1, 8);
        s.palette.assign(256, 0);
        // The header is written as 40 bytes, so the palette that is said to follow it lies past
        // the end of the file.
        s.infoSize = 0x7FFFFFFF;
        return s;
      }()), 2);
  // 65536 x 65537 wraps to 65536 pixels in 32 bits: the sink would be far too small.
  add("size overflows 32 bits", bmpFile(withPixels(65536, 65537, 24)), 3);
  add("negative width", bmpFile(withPixels(-4, 2, 24)), 3);
  // INT32_MIN has no positive int32 counterpart, so it cannot become a row count.
  add("height of -2^31 (top down, beyond the limit)", bmpFile(withPixels(4, INT32_MIN, 24)), 3);
  add("zero width", bmpFile(withPixels(0, 2, 24)), 3);
  add("width far above the limit", bmpFile(withPixels(0x7FFFFFFF, 1, 24)), 3);
  add("colours used above 256", bmpFile([] {
        BmpLayout s = withPixels(1, 1, 8);
        s.coloursUsed = 257;
        // All 257 entries are present, so the count itself is refused, not a short palette.
        s.palette.assign(257, 0);
        s.pixels = {0, 0, 0, 0};
        return s;
      }()), 3);
  add("palette shorter than its count", bmpFile([] {
        BmpLayout s = withPixels(1, 1, 8);
        s.palette.assign(10, 0);
        return s;
      }()), 2);
  add("pixel data offset past the end", bmpFile([] {
        BmpLayout s;
        s.pixels = {1, 2, 3, 0};
        s.dataOffset = 1 << 30;
        return s;
      }()), 2);
  add("pixel rows cut short", bmpFile([] {
        BmpLayout s = withPixels(4, 4, 24);
        // A 4-pixel, 24-bit row is 12 bytes with no padding, 48 in all. 47 bytes leave the last
        // row a pixel byte short.
        s.pixels.assign(47, 7);
        return s;
      }()), 2);
  add("last row short of a pixel byte, not only of its padding", bmpFile([] {
        BmpLayout s = withPixels(1, 2, 24);
        // Each row is 4 bytes; the second has only 2 of its 3 pixel bytes.
        s.pixels = {1, 2, 3, 0, 4, 5};
        return s;
      }()), 2);
  // There are 256,000,000 pixels, needing 1,024,000,000 row bytes while the file holds none. The
  // expected code is 2, the one for data cut short, not 3.
  add("rows claim far more than the file holds", bmpFile(withPixels(16000, 16000, 32)), 2);
  // A side of 65537 is refused even though the area is small.
  add("side above the limit", bmpFile(withPixels(65537, 1, 24)), 3);
  // Each side of 30000 is accepted on its own, but the area of 900,000,000 pixels is not.
  add("area above the limit", bmpFile(withPixels(30000, 30000, 24)), 3);
  return rows;
}

TEST(BmpReader, HostileFilesGiveTheirErrorWithoutStrayWrites) {
  // Each file from hostileBmps is written under the one name and passed to LoadBmpFile.
  expectRefused(LoadBmpFile, hostileBmps(), "bmp_hostile.bmp");
}

}  // namespace
