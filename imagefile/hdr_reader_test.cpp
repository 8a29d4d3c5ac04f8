/*
 * Tests build RGBE files byte by byte with ByteFixture, load them into a CheckedSink and compare
 * exact floats: mantissa m with exponent byte e reads as m * 2^(e - 136), so exponent 136 gives m
 * and 129 gives m / 128. The hostile table at the end checks error codes, 3 for a refused header
 * and 2 for bad pixel data.
 */
#include "imagefile/hdr_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/hostile_files.h"

namespace {

std::string write(const ByteFixture& f) { return f.write("hdr_reader_test.hdr"); }

ByteFixture hdrHeader(const std::string& sizeLine) {
  ByteFixture f;
  f.text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n").text(sizeLine).text("\n");
  return f;
}

TEST(HdrReader, FlatPixelsConvertWithoutAHalfUnitOffset) {
  // -Y 1 +X 3: one scanline of three pixels (narrower than 8, so flat).
  ByteFixture f = hdrHeader("-Y 1 +X 3");
  // 128, 64, 0 with exponent 128 scale by 2^-8 to 0.5, 0.25 and 0; exponent 0 gives black;
  // exponent 136 keeps 255.
  f.bytes({128, 64, 0, 128, 0, 0, 0, 0, 255, 255, 255, 136});
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadHdrFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(sink.rgba(0, 0), KUtils::AColor(0.5f, 0.25f, 0.0f, 1.0f));
  EXPECT_EQ(sink.rgba(1, 0), KUtils::AColor(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(sink.rgba(2, 0), KUtils::AColor(255.0f, 255.0f, 255.0f, 1.0f));
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 1);
  EXPECT_EQ(info.bitsPerPixel, 32);
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.bytesPerPixel, 16);
}

// The resolution line's eight orders: a picture of 3 x 2 whose pixel (x, y) holds red x and green y,
// stored as the line says (first axis from scanline to scanline, second along each).
TEST(HdrReader, ResolutionLinePlacesTheScanlines) {
  for (const char* line : {"-Y 2 +X 3", "-Y 2 -X 3", "+Y 2 +X 3", "+Y 2 -X 3",
                           "+X 3 -Y 2", "+X 3 +Y 2", "-X 3 -Y 2", "-X 3 +Y 2"}) {
    SCOPED_TRACE(line);
    // line[5] is the second axis's sign in both forms: '+' in "-Y 2 +X 3" and '-' in "+X 3 -Y 2".
    const bool columns = line[1] == 'X';
    const int count = columns ? 3 : 2, length = columns ? 2 : 3;
    // "-Y" steps down and "+X" right; Y counts upwards.
    const bool firstForward = columns ? line[0] == '+' : line[0] == '-';
    const bool secondForward = columns ? line[5] == '-' : line[5] == '+';
    ByteFixture f = hdrHeader(line);
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < length; ++j) {
        // Maps the file position (i, j) to picture coordinates the way the line orders them, then
        // stores 128 + x and 128 + y with exponent 136, so each pixel names where it belongs.
        const int a = firstForward ? i : count - 1 - i, b = secondForward ? j : length - 1 - j;
        const int x = columns ? a : b, y = columns ? b : a;
        f.bytes({unsigned(128 + x), unsigned(128 + y), 0, 136});
      }
    CheckedSink sink;
    ImgInfo info;
    ASSERT_EQ(LoadHdrFile(write(f).c_str(), sink, &info).code(), 0);
    ASSERT_EQ(sink.width(), 3);
    ASSERT_EQ(sink.height(), 2);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(sink.rgba(x, y), KUtils::AColor(float(128 + x), float(128 + y), 0.0f, 1.0f)) << x << ", " << y;
  }
}

// One run-length scanline of width 10: each plane a run or literal groups.
void appendRunLengthScanline(ByteFixture& f, unsigned base) {
  // Start bytes 2, 2, 0, 10 announce width 10; each plane below fills exactly 10 bytes.
  f.bytes({2, 2, 0, 10});
  f.bytes({128 + 10, base});                                       // red: one run
  f.bytes({5, 1, 2, 3, 4, 5, 128 + 5, base});                      // green: literal 5, run 5
  f.bytes({3, 9, 8, 7, 7, 6, 5, 4, 3, 2, 1, 0});                    // blue: literal 3, literal 7
  f.bytes({128 + 10, 129});                                        // exponent: one run
}

TEST(HdrReader, RunLengthScanlines) {
  ByteFixture f = hdrHeader("-Y 2 +X 10");
  appendRunLengthScanline(f, 2);
  appendRunLengthScanline(f, 4);
  CheckedSink sink;
  ASSERT_EQ(LoadHdrFile(write(f).c_str(), sink, nullptr).code(), 0);
  const float unit = 1.0f / 128.0f;  // exponent byte 129
  const float green[10] = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0};
  const float blue[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Green is 1 to 5 from the literal, then the run of base, which is 2 on row 0 and 4 on row
      // 1.
      const float g = x < 5 ? green[x] : float(2 + 2 * y);
      EXPECT_EQ(sink.rgba(x, y), KUtils::AColor((2 + 2 * y) * unit, g * unit, blue[x] * unit, 1.0f)) << x << "," << y;
    }
  }
}

TEST(HdrReader, HeaderLinesOfAnyLengthAndOptionalMagic) {
  // A line of exactly 127 characters once ended the header early; a line of 300 as well.
  for (size_t length : {126u, 127u, 128u, 300u}) {
    SCOPED_TRACE(length);
    ByteFixture f;
    // The line of c's is an unknown key and is ignored; EXPOSURE does not change pixels, so 128
    // with exponent 129 stays 1.0.
    f.text("#?RADIANCE\n").text(std::string(length, 'c')).text("\n").text("EXPOSURE=2\n\n-Y 1 +X 1\n");
    f.bytes({128, 128, 128, 129});
    CheckedSink sink;
    ASSERT_EQ(LoadHdrFile(write(f).c_str(), sink, nullptr).code(), 0);
    EXPECT_EQ(sink.rgba(0, 0), KUtils::AColor(1.0f, 1.0f, 1.0f, 1.0f));
  }
  ByteFixture noMagic;
  // Without a "#?" line the FORMAT line is the first header line.
  noMagic.text("FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n").bytes({1, 2, 3, 136});
  CheckedSink sink;
  ASSERT_EQ(LoadHdrFile(write(noMagic).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.rgba(0, 0), KUtils::AColor(1.0f, 2.0f, 3.0f, 1.0f));
}

TEST(HdrReader, HeaderInfoRecordsProgramGammaAndExposure) {
  ByteFixture f;
  f.text("#?RADIANCE_EXTENDED_NAME\nGAMMA=2.2\nEXPOSURE=0.5\nFORMAT=32-bit_rle_rgbe\n\n+Y 20 -X 30\n");
  FILE* file = std::fopen(write(f).c_str(), "rb");
  ASSERT_NE(file, nullptr);
  int width = 0, height = 0;
  RgbeHeaderInfo header;
  EXPECT_EQ(readRgbeHeader(file, &width, &height, &header), 0);
  std::fclose(file);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 20);
  // 7 is all three flags; the program type keeps 15 characters and the terminator.
  EXPECT_EQ(header.valid, 7);
  EXPECT_STREQ(header.programType, "RADIANCE_EXTEND");
  EXPECT_FLOAT_EQ(header.gamma, 2.2f);
  EXPECT_FLOAT_EQ(header.exposure, 0.5f);
}

TEST(HdrReader, NarrowImagesAreReadFlatEvenWhenTheyLookRunLength) {
  // Width 7 is below 8, so each 2, 2, 0, 7 group is a flat pixel: mantissas 2, 2, 0 with exponent
  // 7.
  ByteFixture f = hdrHeader("-Y 1 +X 7");
  for (int i = 0; i < 7; ++i)
    f.bytes({2, 2, 0, 7});
  CheckedSink sink;
  ASSERT_EQ(LoadHdrFile(write(f).c_str(), sink, nullptr).code(), 0);
  const float two = std::ldexp(2.0f, 7 - 136);
  EXPECT_EQ(sink.rgba(6, 0), KUtils::AColor(two, two, 0.0f, 1.0f));
}

TEST(HdrReader, InfoAndLoadReportMalformedHeadersDifferently) {
  const std::string path = write(ByteFixture().text("#?RADIANCE\n\nsize unknown\n"));
  ImgInfo info;
  // A bad resolution line is code 2 from ReadHdrInfo but 3 from LoadHdrFile.
  EXPECT_EQ(ReadHdrInfo(path.c_str(), info).code(), 2);
  CheckedSink sink;
  EXPECT_EQ(LoadHdrFile(path.c_str(), sink, nullptr).code(), 3);
  // Info needs no pixel data, so a header alone succeeds.
  ASSERT_EQ(ReadHdrInfo(write(hdrHeader("-Y 5 +X 9")).c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 9);
  EXPECT_EQ(info.height, 5);
}

TEST(HdrReader, HostileFilesGiveTheirErrorWithoutStrayWrites) {
  ByteFixture nulLine;
  nulLine.text("#?RADIANCE\n").u8(0).text("FORMAT\n\n-Y 1 +X 1\n").fill(4, 1);
  // Worked rows: "flat pixels cut short" needs 3 * 3 * 4 = 36 bytes and has 30, so the byte check
  // refuses it; "scanlines far beyond the data" needs at least 1012 * 16000 bytes and has 100;
  // "scanline width differs" announces 9 for a width of 10.
  const std::vector<HostileFile> rows = {
      {"empty file", ByteFixture(), 3},
      {"header without its blank line", ByteFixture().text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"), 3},
      {"header line starting with NUL", nulLine, 3},
      {"no size line", ByteFixture().text("#?RADIANCE\n\n"), 3},
      {"axis without a sign", hdrHeader("xY 1 +X 1").fill(4, 1), 3},
      {"negative size", hdrHeader("-Y -4 +X 4").fill(64, 1), 3},
      {"zero width", hdrHeader("-Y 4 +X 0"), 3},
      {"size beyond the limit", hdrHeader("-Y 2000000000 +X 2000000000"), 3},
      {"scanline width differs", hdrHeader("-Y 1 +X 10").bytes({2, 2, 0, 9}).fill(40, 0x81), 2},
      {"run past the scanline", hdrHeader("-Y 1 +X 10").bytes({2, 2, 0, 10, 128 + 11, 1}).fill(40, 0), 2},
      {"literal past the scanline", hdrHeader("-Y 1 +X 10").bytes({2, 2, 0, 10, 11, 1}).fill(40, 0), 2},
      {"literal of zero", hdrHeader("-Y 1 +X 10").bytes({2, 2, 0, 10, 0, 1}).fill(40, 0), 2},
      {"scanline cut short", hdrHeader("-Y 2 +X 10").bytes({2, 2, 0, 10, 128 + 10, 1, 128 + 5}).fill(20, 0x81), 2},
      {"flat pixels cut short", hdrHeader("-Y 3 +X 3").fill(30, 9), 2},
      {"scanlines far beyond the data", hdrHeader("-Y 16000 +X 16000").fill(100, 0), 2},
  };
  expectRefused(LoadHdrFile, rows, "hdr_hostile.hdr");
}

}  // namespace
