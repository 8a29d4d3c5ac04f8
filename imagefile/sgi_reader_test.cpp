#include "imagefile/sgi_reader.h"

#include <gtest/gtest.h>

#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/hostile_files.h"

namespace {

ByteFixture sgiHeader(int storage, int bpc, unsigned xsize, unsigned ysize, unsigned zsize, unsigned magic = 474) {
  ByteFixture f;
  f.be16(magic).u8(storage).u8(bpc).be16(3).be16(xsize).be16(ysize).be16(zsize);
  f.fill(512 - f.size(), 0);
  return f;
}

std::string write(const ByteFixture& f) { return f.write("sgi_reader_test.rgb"); }

TEST(SgiReader, VerbatimPlanesComposeRgbBottomRowFirst) {
  // 2 x 2, three planes; each plane holds its bottom row first.
  ByteFixture f = sgiHeader(0, 1, 2, 2, 3);
  f.bytes({0x10, 0x11, 0x12, 0x13});  // red
  f.bytes({0x20, 0x21, 0x22, 0x23});  // green
  f.bytes({0x30, 0x31, 0x32, 0x33});  // blue
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadSgiFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF122232, 0xFF132333, 0xFF102030, 0xFF112131}));
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.bitsPerPixel, 24);
  EXPECT_EQ(info.channels, 3);
}

TEST(SgiReader, VerbatimSixteenBitGreyKeepsTheMostSignificantByte) {
  ByteFixture f = sgiHeader(0, 2, 3, 1, 1);
  f.bytes({0xAB, 0xCD, 0x01, 0xFF, 0x80, 0x00});
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadSgiFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFFABABAB, 0xFF010101, 0xFF808080}));
  EXPECT_EQ(info.bitsPerPixel, 16);
  EXPECT_EQ(info.channels, 1);
}

// A run-length file of 16-bit samples: the control codes and samples are 16-bit words.
TEST(SgiReader, RunLengthSixteenBitRowsAreMadeOfWords) {
  const unsigned width = 5, height = 1, channels = 4;
  ByteFixture f = sgiHeader(1, 2, width, height, channels);
  const uint32_t tables = 512 + 8 * height * channels;
  // Each channel's row: a run of 3 copies, a literal group of 2, the stop word.
  std::vector<ByteFixture> rows(channels);
  for (unsigned c = 0; c < channels; ++c)
    rows[c].be16(3).be16(0x1000 * (c + 1) + 0xFF).be16(0x80 | 2).be16(0x0A77 + 0x100 * c).be16(0xFF00).be16(0);
  uint32_t offset = tables;
  for (unsigned c = 0; c < channels; ++c) {
    f.be32(offset);
    offset += uint32_t(rows[c].size());
  }
  for (unsigned c = 0; c < channels; ++c)
    f.be32(uint32_t(rows[c].size()));
  for (const ByteFixture& row : rows)
    f.append(row.data());
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadSgiFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0x40102030, 0x40102030, 0x40102030, 0x0D0A0B0C, 0xFFFFFFFF}));
  EXPECT_EQ(info.bitsPerPixel, 64);
  EXPECT_EQ(info.channels, 4);
}

TEST(SgiReader, RunLengthRowsMayShareAnOffsetAndStopEarly) {
  // 4 x 2 grey: both rows point at one encoded row whose stop code ends it after 3 samples.
  ByteFixture f = sgiHeader(1, 1, 4, 2, 1);
  f.be32(528).be32(528).be32(4).be32(4);
  f.bytes({0x82, 0x11, 0x22, 0x01, 0x33, 0x00});
  CheckedSink sink;
  ASSERT_EQ(LoadSgiFile(write(f).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF111111, 0xFF222222, 0xFF333333, 0xFF000000,
                                                     0xFF111111, 0xFF222222, 0xFF333333, 0xFF000000}));
}

TEST(SgiReader, InfoChecksTheHeader) {
  ImgInfo info;
  ASSERT_EQ(ReadSgiInfo(write(sgiHeader(1, 2, 300, 200, 4)).c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 200);
  EXPECT_EQ(info.bitsPerPixel, 64);
  EXPECT_EQ(info.channels, 4);
  ASSERT_EQ(ReadSgiInfo(write(sgiHeader(1, 1, 40000, 2, 3)).c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 40000);  // unsigned, as stored
  EXPECT_EQ(ReadSgiInfo(write(sgiHeader(1, 1, 300, 200, 4, 475)).c_str(), info).code(), 3);
  EXPECT_EQ(ReadSgiInfo(write(sgiHeader(1, 1, 300, 200, 2)).c_str(), info).code(), 5);
}

// A one-row grey run-length file of the given width whose row is the given bytes.
ByteFixture runLengthGrey(unsigned width, std::initializer_list<unsigned> row, uint32_t offset = 520) {
  ByteFixture f = sgiHeader(1, 1, width, 1, 1);
  f.be32(offset).be32(uint32_t(row.size())).bytes(row);
  return f;
}

// A grey run-length file whose rows all start at one run of 5 literal samples that the file's end cuts after
// the first.
ByteFixture rowsCutByTheEnd(unsigned width, unsigned height) {
  ByteFixture f = sgiHeader(1, 1, width, height, 1);
  for (unsigned i = 0; i < height; ++i)
    f.be32(512 + 8 * height);
  for (unsigned i = 0; i < height; ++i)
    f.be32(2);
  return f.bytes({0x85, 0x01});
}

TEST(SgiReader, FileThatHoldsNoRowGetsNoStorage) {
  CheckedSink sink;
  EXPECT_EQ(LoadSgiFile(write(rowsCutByTheEnd(300, 200)).c_str(), sink, nullptr).code(), 2);
  EXPECT_FALSE(sink.allocated());
}

TEST(SgiReader, HostileFilesGiveTheirErrorWithoutStrayWrites) {
  ByteFixture shortHeader = sgiHeader(0, 1, 1, 1, 1);
  shortHeader.data().resize(300);
  ByteFixture shortTables = sgiHeader(1, 1, 4, 100, 3);
  shortTables.fill(100, 0);
  const std::vector<HostileFile> rows = {
      {"header cut short", shortHeader, 3},
      {"wrong magic", sgiHeader(0, 1, 1, 1, 1, 0x1234).fill(1, 0), 3},
      {"three bytes per channel", sgiHeader(0, 3, 1, 1, 1).fill(3, 0), 3},
      {"zero bytes per channel", sgiHeader(0, 0, 1, 1, 1).fill(3, 0), 3},
      {"two channels", sgiHeader(0, 1, 1, 1, 2).fill(2, 0), 5},
      {"five channels", sgiHeader(0, 1, 1, 1, 5).fill(5, 0), 5},
      {"no channels", sgiHeader(0, 1, 1, 1, 0), 3},
      {"zero width", sgiHeader(0, 1, 0, 1, 1), 3},
      {"area above the limit", sgiHeader(1, 1, 65535, 65535, 1).fill(64, 0), 3},
      {"verbatim planes cut short", sgiHeader(0, 1, 4, 4, 3).fill(47, 0), 2},
      {"offset tables cut short", shortTables, 2},
      {"row offset past the end of the file", runLengthGrey(4, {0x84, 1, 2, 3, 4, 0}, 100000), 3},
      {"literal run longer than the row", runLengthGrey(4, {0xFF, 1, 2, 3, 4, 5, 6, 7}), 3},
      {"repeat run longer than the row", runLengthGrey(4, {0x7F, 9, 0}), 3},
      {"row cut short inside a run", runLengthGrey(8, {0x88, 1, 2}), 2},
      {"row without a stop at the end of the file", runLengthGrey(8, {0x02, 5}), 2},
      // Kept as fuzz/corpus/sgi/crash-first-row-past-the-end.rgb: 33 kB declaring 65535 x 4096. Storage for the
      // whole image (4 GB of float colours) was made before the first row ran into the end of the file.
      {"crash-first-row-past-the-end.rgb", rowsCutByTheEnd(65535, 4096), 2},
  };
  expectRefused(LoadSgiFile, rows, "sgi_hostile.rgb");
}

}  // namespace
