#include "imagefile/psd_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "imagefile/psd_stream.h"
#include "imagefile/psd_test_writer.h"

namespace {

using psdtest::Bytes;

// Decodes a channel whose data is stored in a file after four other bytes.
Bytes decodeStored(const psdtest::Channel& stored, PsdRect rect, int depth, int64_t lengthOverride = -1) {
  Bytes fileBytes{1, 2, 3, 4};
  psdtest::putBytes(fileBytes, stored.payload);
  PsdStream file(psdtest::openBytes(fileBytes));
  PsdChannel channel;
  channel.id = stored.id;
  channel.hasRect = true;
  channel.rect = rect;
  channel.compression = stored.compression;
  channel.size = uint32_t(lengthOverride >= 0 ? lengthOverride : int64_t(stored.payload.size()));
  channel.offset = 4;
  file.seek(1);
  channel.decode(file, depth);
  EXPECT_EQ(file.tell(), 1u) << "the file position is restored";
  return channel.data;
}

const PsdRect twoByThree{10, 20, 12, 23};  // 2 rows of 3 samples
const Bytes samples8{1, 2, 3, 250, 200, 200};
const Bytes samples16{0x01, 0x00, 0x01, 0xFF, 0x02, 0x01, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00};

TEST(PsdChannelDecodeTest, EachCompressionGivesTheSamples) {
  EXPECT_EQ(decodeStored(psdtest::rawChannel(0, samples8), twoByThree, 8), samples8);
  EXPECT_EQ(decodeStored(psdtest::packBitsChannel(0, samples8, 3), twoByThree, 8), samples8);
  EXPECT_EQ(decodeStored(psdtest::zipChannel(0, samples8, 3, 8, false), twoByThree, 8), samples8);
  EXPECT_EQ(decodeStored(psdtest::zipChannel(0, samples8, 3, 8, true), twoByThree, 8), samples8);
  EXPECT_EQ(decodeStored(psdtest::packBitsChannel(0, samples16, 6), twoByThree, 16), samples16);
  // 16-bit prediction carries from the low byte into the high byte.
  EXPECT_EQ(decodeStored(psdtest::zipChannel(0, samples16, 3, 16, true), twoByThree, 16), samples16);
}

TEST(PsdChannelDecodeTest, ShortOrCorruptDataKeepsWhatWasDecoded) {
  // Raw data shorter than the rect: the bytes that are there.
  EXPECT_EQ(decodeStored(psdtest::rawChannel(0, {1, 2, 3, 4}), twoByThree, 8), (Bytes{1, 2, 3, 4}));
  // Raw data longer than the rect: only the rect's bytes.
  Bytes longer = samples8;
  longer.resize(64, 9);
  EXPECT_EQ(decodeStored(psdtest::rawChannel(0, longer), twoByThree, 8), samples8);
  // A row table cut short: no data at all.
  EXPECT_TRUE(decodeStored(psdtest::Channel{0, 1, {0, 4}, -1}, twoByThree, 8).empty());
  // The second row unpacks short: only the first row stays.
  psdtest::Channel rows{0, 1, {0, 4, 0, 2, 2, 1, 2, 3, 0, 9}, -1};
  EXPECT_EQ(decodeStored(rows, twoByThree, 8), (Bytes{1, 2, 3}));
  // A row that unpacks long is cut to the row.
  psdtest::Channel longRows{0, 1, {0, 2, 0, 2, 0xF9, 5, 0xF9, 6}, -1};
  EXPECT_EQ(decodeStored(longRows, twoByThree, 8), (Bytes{5, 5, 5, 6, 6, 6}));
  // A corrupt zlib stream leaves the buffer of the rect's size with what was inflated before the error.
  psdtest::Channel corrupt{0, 2, {0x78, 0x9C, 0xFF, 0xFF, 0xFF}, -1};
  EXPECT_EQ(decodeStored(corrupt, twoByThree, 8), Bytes(6, 0));
  // Data said to be longer than the file holds is read as far as it goes.
  EXPECT_EQ(decodeStored(psdtest::rawChannel(0, {7, 8}), twoByThree, 8, 4000), (Bytes{7, 8}));
}

TEST(PsdChannelDecodeTest, PredictionIsUndoneOnlyOnCompleteData) {
  psdtest::Channel predicted = psdtest::zipChannel(0, samples8, 3, 8, true);
  // The same stream declared for a larger rect does not fill it: the data stays as inflated.
  PsdRect threeRows{10, 20, 13, 23};
  Bytes inflated = decodeStored(predicted, threeRows, 8);
  ASSERT_EQ(inflated.size(), 9u);
  EXPECT_EQ(inflated[1], 1);  // 2 - 1, not undone
}

TEST(PsdChannelDecodeTest, ZlibThatCannotFillTheRectAllocatesNothing) {
  // Eight bytes of deflate cannot expand to 30000 x 30000 samples.
  psdtest::Channel tiny = psdtest::zipChannel(0, {1, 2, 3}, 3, 8, false);
  EXPECT_TRUE(decodeStored(tiny, PsdRect{0, 0, 30000, 30000}, 8).empty());
}

TEST(PsdChannelDecodeTest, ChannelsWithoutARectOrWithUnknownCompressionStayEmpty) {
  Bytes fileBytes{0, 0, 1, 2, 3};
  PsdStream file(psdtest::openBytes(fileBytes));
  PsdChannel channel;
  channel.rect = PsdRect{0, 0, 1, 3};
  channel.size = 3;
  channel.offset = 2;
  channel.decode(file, 8);
  EXPECT_TRUE(channel.data.empty());
  channel.hasRect = true;
  channel.compression = 7;
  channel.decode(file, 8);
  EXPECT_TRUE(channel.data.empty());
}

TEST(PsdChannelReduceTest, SixteenBitSamplesKeepTheirHighByte) {
  PsdChannel channel;
  channel.data = samples16;
  channel.reduceTo8Bit(16);
  EXPECT_EQ(channel.data, (Bytes{0x01, 0x01, 0x02, 0xFF, 0x00, 0x80}));
}

TEST(PsdChannelReduceTest, FloatSamplesAreScaledClampedAndTruncated) {
  const float values[] = {0.5f, -1.0f, 2.0f, 1.0f, NAN, 0.999f};
  PsdChannel channel;
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    psdtest::put32(channel.data, bits);
  }
  channel.reduceTo8Bit(32);
  EXPECT_EQ(channel.data, (Bytes{127, 0, 255, 255, 0, 254}));
}

TEST(PsdChannelReduceTest, EightBitSamplesStay) {
  PsdChannel channel;
  channel.data = samples8;
  channel.reduceTo8Bit(8);
  EXPECT_EQ(channel.data, samples8);
}

}  // namespace
