#include "imagefile/pic_reader.h"

#include <gtest/gtest.h>

#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/hostile_files.h"

namespace {

struct Packet {
  int chained;
  int bits;
  int encoding;
  int flags;
};

ByteFixture picHeader(unsigned width, unsigned height, std::initializer_list<Packet> packets) {
  ByteFixture f;
  f.be32(0x5380F634).fill(84, 0).text("PICT").be16(width).be16(height).fill(8, 0);
  for (const Packet& p : packets)
    f.u8(p.chained).u8(p.bits).u8(p.encoding).u8(p.flags);
  return f;
}

std::string write(const ByteFixture& f) { return f.write("pic_reader_test.pic"); }

// `count` uncompressed packets without channels, chained to one red, green and blue packet of the given encoding.
ByteFixture picWithEmptyPackets(unsigned width, unsigned height, int count, int encoding) {
  ByteFixture f = picHeader(width, height, {});
  for (int i = 0; i < count; ++i)
    f.bytes({1, 8, 0, 0});
  return f.bytes({0, 8, unsigned(encoding), 0xE0});
}

// Without an alpha packet the picture is opaque.
TEST(PicReader, MixedRunLengthRowsFromTheTopWithoutAlpha) {
  // 3 x 2, one packet for red, green and blue: a raw group, a short run, then a run of 3.
  ByteFixture f = picHeader(3, 2, {{0, 8, 2, 0xE0}});
  f.bytes({0x00, 1, 2, 3, 0x81, 4, 5, 6});  // row 0: raw 1 pixel, run of 2
  f.bytes({0x82, 7, 8, 9});                  // row 1: run of 3
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadPicFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(sink.argbPixels(),
            (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF040506, 0xFF070809, 0xFF070809, 0xFF070809}));
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.channels, 3);
  EXPECT_EQ(info.bytesPerPixel, 3);
  EXPECT_EQ(info.bitsPerPixel, 24);
}

// A mixed row can be a single short run: a head byte and one pixel.
TEST(PicReader, RowOfOneShortRunIsEnoughData) {
  CheckedSink sink;
  ASSERT_EQ(LoadPicFile(write(picHeader(3, 1, {{0, 8, 2, 0xE0}}).bytes({0x82, 7, 8, 9})).c_str(), sink, nullptr)
                .code(),
            0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xFF070809, 0xFF070809, 0xFF070809}));
}

TEST(PicReader, RunOf128TakesASixteenBitCount) {
  // 300 x 1: 01 00 repeats one pixel 256 times, then a run of 44 through the short form.
  ByteFixture f = picHeader(300, 1, {{1, 8, 2, 0xE0}, {0, 8, 1, 0x10}});
  f.bytes({0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x80 + 43, 0x44, 0x55, 0x66});
  // Alpha in pure run-length: counts of 200 and 100.
  f.bytes({200, 0xA0, 100, 0xB0});
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadPicFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(sink.argb(0, 0), 0xA0112233u);
  EXPECT_EQ(sink.argb(199, 0), 0xA0112233u);
  EXPECT_EQ(sink.argb(200, 0), 0xB0112233u);
  EXPECT_EQ(sink.argb(255, 0), 0xB0112233u);
  EXPECT_EQ(sink.argb(256, 0), 0xB0445566u);
  EXPECT_EQ(sink.argb(299, 0), 0xB0445566u);
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.bitsPerPixel, 32);
}

TEST(PicReader, UncompressedPacketsOrTheirChannelsTogether) {
  // Red and alpha in one packet (red first), green and blue in another.
  ByteFixture f = picHeader(2, 1, {{1, 8, 0, 0x90}, {0, 8, 0, 0x60}});
  f.bytes({0x12, 0xF0, 0x34, 0x0F});  // red, alpha for two pixels
  f.bytes({0x56, 0x78, 0x9A, 0xBC});  // green, blue
  CheckedSink sink;
  ASSERT_EQ(LoadPicFile(write(f).c_str(), sink, nullptr).code(), 0);
  EXPECT_EQ(sink.argbPixels(), (std::vector<uint32_t>{0xF0125678, 0x0F349ABC}));
}

// Packets are checked only for the union of their channels: a packet may carry none, or repeat a channel, whose
// bytes are then ORed into the same values.
TEST(PicReader, PacketsWithoutChannelsOrRepeatingOneAreRead) {
  const struct {
    const char* name;
    ByteFixture file;
    std::vector<uint32_t> argb;
    int channels;
  } cases[] = {
      {"uncompressed and run-length packets without channels",
       picHeader(2, 1, {{1, 8, 0, 0}, {1, 8, 1, 0}, {1, 8, 2, 0}, {0, 8, 0, 0xE0}})
           .bytes({2})                     // pure run-length: a count, then a pixel of no bytes
           .bytes({0x80, 0x00, 0x02})      // mixed run-length: a sixteen-bit run of pixels of no bytes
           .bytes({1, 2, 3, 4, 5, 6}),     // red, green and blue
       {0xFF010203, 0xFF040506}, 3},
      {"red twice, then with green",
       picHeader(2, 1, {{1, 8, 0, 0x80}, {1, 8, 2, 0x80}, {0, 8, 0, 0xC0}})
           .bytes({0x10, 0x01})              // red
           .bytes({0x81, 0x02})              // red again: a run of 2
           .bytes({0x20, 0x30, 0x40, 0x50}),  // red and green
       {0xFF323000, 0xFF435000}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.file);
    CheckedSink sink;
    ImgInfo info;
    ASSERT_EQ(LoadPicFile(path.c_str(), sink, &info).code(), 0);
    EXPECT_EQ(sink.argbPixels(), c.argb);
    EXPECT_EQ(info.channels, c.channels);
    ImgInfo header;
    ASSERT_EQ(ReadPicInfo(path.c_str(), header).code(), 0);
    EXPECT_EQ(header.channels, c.channels);
  }
}

// Kept as fuzz/corpus/pic/crash-packets-without-channels-over-every-pixel.pic (41,400 bytes): 999 uncompressed
// packets without channels before a pure run-length one, 1036 x 1036. Each was walked over every pixel, 10 s
// of loading for nothing.
TEST(PicReader, PacketsWithoutChannelsBeforeTheDataChangeNothing) {
  ByteFixture f = picWithEmptyPackets(1036, 1036, 999, 1);
  for (unsigned y = 0; y < 1036; ++y) {
    for (int run = 0; run < 8; ++run)
      f.bytes({128, y & 0xFF, unsigned(run), 0x40});
    f.bytes({12, 1, 2, 3});
  }
  ASSERT_EQ(f.size(), 41400u);
  CheckedSink sink;
  ImgInfo info;
  ASSERT_EQ(LoadPicFile(write(f).c_str(), sink, &info).code(), 0);
  EXPECT_EQ(info.channels, 3);
  EXPECT_EQ(sink.argb(0, 0), 0xFF000040u);
  EXPECT_EQ(sink.argb(1023, 1035), 0xFF0B0740u);
  EXPECT_EQ(sink.argb(1035, 1035), 0xFF010203u);
}

TEST(PicReader, SixteenBitChannelsAreNotSupportedByEitherOperation) {
  const std::string path = write(picHeader(2, 2, {{0, 16, 0, 0xE0}}).fill(24, 0));
  ImgInfo info;
  EXPECT_EQ(ReadPicInfo(path.c_str(), info).code(), 5);
  CheckedSink sink;
  EXPECT_EQ(LoadPicFile(path.c_str(), sink, nullptr).code(), 5);
}

TEST(PicReader, HostileFilesGiveTheirErrorWithoutStrayWrites) {
  ByteFixture noPict = picHeader(1, 1, {{0, 8, 0, 0x80}}).fill(1, 0);
  noPict.data()[88] = 'X';
  const std::vector<HostileFile> rows = {
      {"wrong magic", ByteFixture().be32(0x5380F635).fill(100, 0), 3},
      {"identifier not PICT", noPict, 3},
      {"header cut inside the packets", picHeader(1, 1, {{1, 8, 0, 0x80}}), 2},
      {"encoding with high bits", picHeader(1, 1, {{0, 8, 0x12, 0x80}}).fill(1, 0), 5},
      {"unknown encoding", picHeader(1, 1, {{0, 8, 3, 0x80}}).fill(8, 0), 5},
      {"channel flag beyond the four", picHeader(1, 1, {{0, 8, 0, 0x88}}).fill(2, 0), 5},
      {"channel flag beyond the four in a later packet", picHeader(1, 1, {{1, 8, 0, 0x80}, {0, 8, 0, 0x08}}), 5},
      // Uncompressed packets without channels read nothing: storage for the whole image from a header alone.
      {"only packets without channels, uncompressed", picHeader(16384, 16384, {{1, 8, 0, 0}, {0, 8, 0, 0}}), 5},
      // Uncompressed packets without channels are not decoded, so they count for nothing against that work: the
      // data's shortness is what fails here.
      {"packets without channels over the largest image, data short", picWithEmptyPackets(16384, 16384, 4, 2), 2},
      // Each packet is decoded over the whole image: five of them over the largest image ask for more work than
      // any picture of four channels.
      {"channel repeated over the largest image",
       picHeader(16384, 16384, {{1, 8, 2, 0x80}, {1, 8, 2, 0x80}, {1, 8, 2, 0x80}, {1, 8, 2, 0x80}, {0, 8, 2, 0x80}}),
       5},
      {"zero width", picHeader(0, 4, {{0, 8, 0, 0x80}}), 3},
      {"pure run past the row", picHeader(4, 1, {{0, 8, 1, 0x80}}).bytes({5, 1}), 2},
      {"mixed run past the row", picHeader(4, 1, {{0, 8, 2, 0x80}}).bytes({0x84, 1}), 2},
      {"sixteen-bit run past the row", picHeader(4, 1, {{0, 8, 2, 0x80}}).bytes({0x80, 0x01, 0x00, 1}), 2},
      {"raw group past the row", picHeader(2, 1, {{0, 8, 2, 0x80}}).bytes({0x02, 1, 2, 3}), 2},
      {"data end inside a raw group", picHeader(4, 2, {{0, 8, 2, 0x80}}).bytes({0x03, 1, 2, 3, 4, 0x03, 5}), 2},
      {"data end before the rows", picHeader(4, 4, {{0, 8, 0, 0xF0}}).fill(10, 0), 2},
      {"size far beyond the data", picHeader(65535, 65535, {{0, 8, 2, 0xF0}}).fill(20, 0), 3},
  };
  expectRefused(LoadPicFile, rows, "pic_hostile.pic");
}

}  // namespace
