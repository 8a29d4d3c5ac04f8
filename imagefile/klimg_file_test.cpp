/*
 * Tests write channel tags through KIFile and read them back with readKlimgTags into a recording
 * visitor, checking header fields, element bytes and the order of parameters. Tables of hand-built
 * tags, many malformed, check the negative code each yields and that the visitor is not called
 * first. Further tests cover visitor refusals, skipping, the tag index and the chunked store's
 * reuse of chunks.
 */
#include "imagefile/klimg_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <zlib.h>

#include "imagefile/byte_fixture.h"

namespace {

// Records what readKlimgTags hands over; refuses where told to.
class RecordingVisitor : public KITagVisitor {
 public:
  // Returned from beginTag: 1 reads each tag, 0 refuses it, 2 skips it.
  int beginAnswer = 1;
  // Answer of every data callback; false makes readKlimgTags return that callback's refusal code.
  bool accept = true;

  // Counts data callbacks; tests expect 0 when a tag is skipped or rejected before reaching the
  // visitor.
  int calls = 0;
  std::vector<unsigned char> elements;
  // Starts at -1 so a test can tell that no count was handed over.
  int64_t count = -1;
  int params[8] = {};
  float infoValue = 0.0f;
  std::vector<std::string> texts;
  std::vector<int> entryIntegers;
  KIRecord264 record264Seen = {};
  KIRecord265 record265Seen = {};

  int beginTag(const KITagHeader&) override { return beginAnswer; }
  bool imageInfo(int p0, int p1, float value) override {
    ++calls;
    params[0] = p0;
    params[1] = p1;
    infoValue = value;
    return accept;
  }
  bool channelCount(int n) override {
    ++calls;
    count = n;
    return accept;
  }
  bool channelEntry(int first, int second, int third, const char* text) override {
    ++calls;
    entryIntegers.insert(entryIntegers.end(), {first, second, third});
    texts.push_back(text);
    return accept;
  }
  bool channelData(KIChunkedBuffer& store, int64_t n, int p7, int p1, int p2, int p3, int p4, int p5,
                   int p6) override {
    ++calls;
    keep(store, n);
    // Reordered so params[i] holds header parameter p_i, although the callback passes p7 first;
    // slot 0 stays 0 because p0 is not passed.
    const int p[8] = {0, p1, p2, p3, p4, p5, p6, p7};
    std::memcpy(params, p, sizeof params);
    return accept;
  }
  bool record264(const KIRecord264& record) override {
    ++calls;
    record264Seen = record;
    return accept;
  }
  bool record265(const KIRecord265& record) override {
    ++calls;
    record265Seen = record;
    return accept;
  }
  bool data266(KIChunkedBuffer& store, int64_t n, int p0, int p1) override {
    ++calls;
    keep(store, n);
    params[0] = p0;
    params[1] = p1;
    return accept;
  }
  bool text267(int value, const char* text) override {
    ++calls;
    params[0] = value;
    texts.push_back(text);
    return accept;
  }

 private:
  // Copies byte by byte through element, so the copy crosses chunk boundaries as any reader of the
  // store must.
  void keep(KIChunkedBuffer& store, int64_t n) {
    count = n;
    elements.clear();
    for (int64_t i = 0; i < n; ++i)
      elements.insert(elements.end(), store.element(i), store.element(i) + store.elementSize());
  }
};

// A store of count elements whose bytes count up from first.
KIChunkedBuffer countingStore(int elementSize, int64_t count, unsigned first = 0) {
  KIChunkedBuffer store;
  // Chunks of about 64 bytes make modest counts span several chunks, for example five 12-byte
  // elements a chunk.
  store.setup(elementSize, 64);
  EXPECT_TRUE(store.resize(count));
  for (int64_t i = 0; i < count; ++i)
    for (int b = 0; b < elementSize; ++b)
      store.element(i)[b] = static_cast<unsigned char>(first + i * elementSize + b);
  return store;
}

std::string chainText(const KUtils::ErrorChain& chain) {
  char text[1024];
  chain.toText(text, sizeof text);
  return text;
}

// Returns 1, a value no read code uses, when the stream lacks a full header.
int readBack(KIMemoryStream& stream, int flags, RecordingVisitor& visitor, KITagHeader* headerOut = nullptr) {
  KIFile file(&stream, flags);
  KITagHeader header;
  if (!readKITagHeader(stream, header))
    return 1;
  if (headerOut)
    *headerOut = header;
  return readKlimgTags(file, header, visitor);
}

TEST(KlimgFile, UncompressedChannelWritesItsHeaderThenItsElements) {
  KIMemoryStream stream;
  KIFile file(&stream, 0);
  KIChunkedBuffer store = countingStore(4, 12);
  ASSERT_FALSE(file.WTChan(&store, 77, 1, 11, 22, 4, 3, 55, 66).isError());
  EXPECT_EQ(file.lastError, 0);
  // 88 bytes: the 40-byte header plus 12 elements of 4 bytes.
  ASSERT_EQ(stream.bytes().size(), 88u);

  stream.seek(0);
  RecordingVisitor visitor;
  KITagHeader header;
  ASSERT_EQ(readBack(stream, 0, visitor, &header), 0);
  // Type 1 is written as tag 260.
  EXPECT_EQ(header.id, 260);
  EXPECT_EQ(header.size, 88u);
  EXPECT_EQ(header.p[0], 1);
  EXPECT_EQ(header.p[3], 4);
  EXPECT_EQ(header.p[4], 3);
  EXPECT_EQ(visitor.count, 12);
  std::vector<unsigned char> expected(48);
  for (int i = 0; i < 48; ++i)
    expected[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(visitor.elements, expected);
  // p7 = 77, p1 = 11, p2 = 22, width 4, height 3, p5 = 55 and p6 = 66 come back in header slots 1
  // to 7.
  const int params[8] = {0, 11, 22, 4, 3, 55, 66, 77};
  EXPECT_EQ(std::memcmp(visitor.params, params, sizeof params), 0);
}

TEST(KlimgFile, CompressedChannelsRoundTripForEveryType) {
  const struct {
    int type;
    int tag;
    int elementSize;
  } kinds[] = {{1, 260, 4}, {2, 258, 12}, {3, 259, 8}, {4, 261, 4}, {5, 258, 12}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.type);
    KIMemoryStream stream;
    KIFile file(&stream, KIFile::kCompressed);
    // Larger than one 64-byte chunk, so the store's chunks are crossed.
    KIChunkedBuffer store = countingStore(kind.elementSize, 7 * 5, 3);
    ASSERT_FALSE(file.WTChan(&store, 0, kind.type, 0, 0, 7, 5, 0, 0).isError());
    stream.seek(0);
    RecordingVisitor visitor;
    KITagHeader header;
    ASSERT_EQ(readBack(stream, KIFile::kCompressed, visitor, &header), 0);
    EXPECT_EQ(header.id, kind.tag);
    // The stored size counts header plus deflated data, which is the whole stream since one tag
    // was written.
    EXPECT_EQ(header.size, stream.bytes().size());
    ASSERT_EQ(visitor.count, 35);
    // Bytes count up from 3 across all 35 elements, truncated to a byte.
    for (int64_t i = 0; i < 35 * kind.elementSize; ++i)
      ASSERT_EQ(visitor.elements[size_t(i)], static_cast<unsigned char>(3 + i));
  }
}

TEST(KlimgFile, WriterRefusesWhatItCannotWrite) {
  KIMemoryStream stream;
  KIFile file(&stream, 0);
  KIChunkedBuffer store = countingStore(4, 4);
  // Types outside 1 to 5 are refused with code -1, and the error text ends with the type's digit.
  for (int type : {0, 6}) {
    KUtils::ErrorChain result = file.WTChan(&store, 0, type, 0, 0, 2, 2, 0, 0);
    EXPECT_EQ(result.code(), -1);
    EXPECT_EQ(chainText(result).back(), char('0' + type));
  }
  EXPECT_NE(chainText(file.WTChan(nullptr, 0, 1, 0, 0, 2, 2, 0, 0)).find("No buffer channel."), std::string::npos);
  KIChunkedBuffer empty;
  EXPECT_NE(chainText(file.WTChan(&empty, 0, 1, 0, 0, 2, 2, 0, 0)).find("No data buffer."), std::string::npos);
  KIFile noStream(nullptr, 0);
  EXPECT_NE(chainText(noStream.WTChan(&store, 0, 1, 0, 0, 2, 2, 0, 0)).find("No file stream"), std::string::npos);
  // The store holds 4 elements; asking for 9 cannot be written.
  KIFile compressed(&stream, KIFile::kCompressed);
  // 3 x 3 = 9 elements are asked of a store holding 4; the compressed path reports the short write
  // into its memory stream and sets lastError to -1.
  KUtils::ErrorChain tooMany = compressed.WTChan(&store, 0, 1, 0, 0, 3, 3, 0, 0);
  EXPECT_NE(chainText(tooMany).find("Error writing data into memory stream"), std::string::npos);
  EXPECT_EQ(compressed.lastError, -1);
}

TEST(KlimgFile, TagIndexRecordsWhereEachHeaderBegan) {
  KIMemoryStream stream;
  KIFile file(&stream, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(file.WriteTagHeader(300 + i, 8, i, 0, 0, 0, 0, 0, 0, 0).isError());
    int64_t done = 0;
    // WriteTagHeader writes only the 40-byte header, so the data bytes are written by hand.
    stream.write("12345678", 8, &done);
  }
  ASSERT_EQ(file.tagIndex.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Each tag takes 40 + 8 = 48 bytes, and the recorded size includes the header.
    EXPECT_EQ(file.tagIndex[i].position, 48 * i);
    EXPECT_EQ(file.tagIndex[i].header.id, 300 + i);
    EXPECT_EQ(file.tagIndex[i].header.size, 48u);
    EXPECT_EQ(file.tagIndex[i].header.p[0], i);
  }
}

// A tag as stored: its header, then the data bytes given.
KIMemoryStream tagStream(int id, uint32_t size, std::initializer_list<int32_t> params, const ByteFixture& data) {
  ByteFixture f;
  // The size is written as given, so tests can claim a size that disagrees with the data that
  // follow.
  f.le32(uint32_t(id)).le32(size);
  int n = 0;
  for (int32_t p : params) {
    f.le32(uint32_t(p));
    ++n;
  }
  // Parameters not given are written as zero, padding the header to eight.
  f.fill(size_t(8 - n) * 4, 0);
  f.append(data.data());
  return KIMemoryStream(f.data());
}

KIMemoryStream tagStream(int id, std::initializer_list<int32_t> params, const ByteFixture& data) {
  // Default size: the header plus exactly the data given.
  return tagStream(id, uint32_t(40 + data.size()), params, data);
}

// Takes the stream by value, so a const table row's stream can be read from a fresh copy.
int readTag(KIMemoryStream stream, RecordingVisitor& visitor, int flags = 0) {
  return readBack(stream, flags, visitor);
}

ByteFixture deflated(const std::vector<unsigned char>& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  ByteFixture f;
  f.data().resize(size);
  // compress2 updates size to the deflated length, and the fixture is trimmed to it.
  compress2(f.data().data(), &size, raw.data(), uLong(raw.size()), 9);
  f.data().resize(size);
  return f;
}

TEST(KlimgFile, ImageInfoHandsAZeroFloatOnAsOne) {
  RecordingVisitor visitor;
  // p2 holds the float's bit pattern; an all-zero pattern is handed on as 1.0.
  ASSERT_EQ(readTag(tagStream(256, {5, 6, 0}, ByteFixture()), visitor), 0);
  EXPECT_EQ(visitor.infoValue, 1.0f);
  EXPECT_EQ(visitor.params[0], 5);
  float half = 0.5f;
  int32_t bits;
  // The bits of 0.5 go into an integer parameter, as a file stores them.
  std::memcpy(&bits, &half, 4);
  ASSERT_EQ(readTag(tagStream(256, {5, 6, bits}, ByteFixture()), visitor), 0);
  EXPECT_EQ(visitor.infoValue, 0.5f);
}

TEST(KlimgFile, ChannelListTextsAlwaysEnd) {
  ByteFixture entries;
  // Each entry is three integers, a zero word, then a 64-byte text field: 16 + 64 = 80 bytes,
  // matching p1 = 80.
  entries.le32(1).le32(2).le32(3).le32(0).text("red").fill(61, 0);
  entries.le32(4).le32(5).le32(6).le32(0).fill(64, 'x');  // no terminator within the entry
  RecordingVisitor visitor;
  // p0 = 2 entries, p1 = 80 bytes an entry.
  ASSERT_EQ(readTag(tagStream(262, {2, 80}, entries), visitor), 0);
  EXPECT_EQ(visitor.count, 2);
  ASSERT_EQ(visitor.texts.size(), 2u);
  EXPECT_EQ(visitor.texts[0], "red");
  // All 64 bytes come back, so the reader ends the text itself past the field.
  EXPECT_EQ(visitor.texts[1], std::string(64, 'x'));
  EXPECT_EQ(visitor.entryIntegers, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  RecordingVisitor skipped;
  // An entry size of 64 instead of 80 makes the tag be skipped without any callback, still
  // returning 0.
  EXPECT_EQ(readTag(tagStream(262, {2, 64}, entries), skipped), 0);
  EXPECT_EQ(skipped.calls, 0);
}

TEST(KlimgFile, RecordsDataAndText) {
  RecordingVisitor visitor;
  ByteFixture record;
  record.fill(64, 0xAB);
  for (int i = 0; i < 10; ++i)
    record.le32(uint32_t(100 + i));
  // Record 264: a 64-byte block then ten integers, 104 bytes in all.
  ASSERT_EQ(readTag(tagStream(264, {}, record), visitor), 0);
  EXPECT_EQ(visitor.record264Seen.block[63], 0xAB);
  EXPECT_EQ(visitor.record264Seen.values[9], 109);

  // 0xFFFFFFFF comes back as -1 because the values are signed.
  ASSERT_EQ(readTag(tagStream(265, {}, ByteFixture().le32(1).le32(2).le32(3).le32(4).le32(0xFFFFFFFF)), visitor), 0);
  EXPECT_EQ(visitor.record265Seen.values[4], -1);

  // With p0 = 2 and p1 = 1 the six data bytes come back as stored.
  ASSERT_EQ(readTag(tagStream(266, {2, 1}, ByteFixture().bytes({1, 2, 3, 4, 5, 6})), visitor), 0);
  EXPECT_EQ(visitor.elements, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));

  // The text fills the rest of the tag and need not end there.
  ASSERT_EQ(readTag(tagStream(267, {}, ByteFixture().le32(42).text("note")), visitor), 0);
  EXPECT_EQ(visitor.params[0], 42);
  EXPECT_EQ(visitor.texts.back(), "note");

  // A tag id with no handler returns 0.
  ASSERT_EQ(readTag(tagStream(999, {}, ByteFixture().fill(10, 0)), visitor), 0);
}

struct HostileTag {
  const char* reason;
  KIMemoryStream stream;
  int flags;
  int code;
};

TEST(KlimgFile, HostileTagsGiveTheirCode) {
  // One byte short of four 12-byte elements, the 2 x 2 type-2 channel used below.
  std::vector<unsigned char> twelveShort(4 * 12 - 1, 7);
  // Rows claim what the data cannot back: a stored size below the 40-byte header, sizes or counts
  // past the stream's end, a width times height that overflows or is negative, and deflated data
  // that do not inflate to exactly the claimed elements.
  const HostileTag rows[] = {
      {"compressed tag smaller than its header", tagStream(260, 20, {1, 0, 0, 1, 1}, ByteFixture()),
       KIFile::kCompressed, kKlimgPackedUnreadable},
      {"compressed bytes past the end", tagStream(260, 4000, {1, 0, 0, 2, 2}, ByteFixture().fill(10, 1)),
       KIFile::kCompressed, kKlimgPackedUnreadable},
      {"compressed bytes that do not inflate", tagStream(260, {1, 0, 0, 1, 1}, ByteFixture().fill(10, 0xFF)),
       KIFile::kCompressed, kKlimgInflateFailed},
      {"inflated size one byte short", tagStream(258, {2, 0, 0, 2, 2}, deflated(twelveShort)), KIFile::kCompressed,
       kKlimgInflatedSizeWrong},
      {"count far beyond any inflation of the data",
       tagStream(258, {2, 0, 0, 0x10000, 0x10000}, deflated(twelveShort)), KIFile::kCompressed,
       kKlimgInflatedSizeWrong},
      {"element count overflows", tagStream(258, {2, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF}, ByteFixture().fill(24, 0)), 0,
       kKlimgChannelShort},
      {"negative width", tagStream(259, {3, 0, 0, -2, 2}, ByteFixture().fill(32, 0)), 0, kKlimgChannelShort},
      {"elements past the end", tagStream(259, {3, 0, 0, 100000, 100000}, ByteFixture().fill(32, 0)), 0,
       kKlimgChannelShort},
      {"record 264 cut short", tagStream(264, {}, ByteFixture().fill(70, 0)), 0, kKlimgRecordUnreadable},
      {"record 265 cut short", tagStream(265, {}, ByteFixture().fill(19, 0)), 0, kKlimgRecordUnreadable},
      {"data 266 past the end", tagStream(266, {0x10000, 0x10000}, ByteFixture().fill(9, 0)), 0, kKlimgData266Short},
      {"data 266 count negative", tagStream(266, {-1, 3}, ByteFixture().fill(9, 0)), 0, kKlimgData266Short},
      {"text tag smaller than its fixed part", tagStream(267, 42, {}, ByteFixture().fill(8, 'a')), 0,
       kKlimgRecordUnreadable},
      {"text past the end", tagStream(267, 0xFFFFFFF0u, {}, ByteFixture().le32(1).text("abc")), 0,
       kKlimgRecordUnreadable},
  };
  for (const HostileTag& row : rows) {
    SCOPED_TRACE(row.reason);
    RecordingVisitor visitor;
    EXPECT_EQ(readTag(row.stream, visitor, row.flags), row.code);
    // Each rejection happens before any callback, so the visitor never sees partial data.
    EXPECT_EQ(visitor.calls, 0);
  }
}

TEST(KlimgFile, ChannelListWithAHugeCountStopsAtTheEndOfTheStream) {
  RecordingVisitor visitor;
  // The count is huge but only one 80-byte entry exists; reading stops at the stream's end and
  // still returns 0.
  ASSERT_EQ(readTag(tagStream(262, {0x7FFFFFFF, 80}, ByteFixture().fill(80, 0)), visitor), 0);
  EXPECT_EQ(visitor.texts.size(), 1u);
}

TEST(KlimgFile, VisitorRefusalsGiveTheirCode) {
  // Each row carries just enough data to reach its callback; refusing tag 267 yields
  // kKlimgRecordUnreadable rather than a code of its own.
  const struct {
    int id;
    std::initializer_list<int32_t> params;
    ByteFixture data;
    int code;
  } rows[] = {
      {256, {}, ByteFixture(), kKlimgImageInfoRefused},
      {262, {1, 80}, ByteFixture().fill(80, 0), kKlimgChannelCountRefused},
      {260, {1, 0, 0, 1, 1}, ByteFixture().fill(4, 0), kKlimgChannelDataRefused},
      {264, {}, ByteFixture().fill(104, 0), kKlimgRecord264Refused},
      {265, {}, ByteFixture().fill(20, 0), kKlimgRecord265Refused},
      {266, {1, 1}, ByteFixture().fill(3, 0), kKlimgData266Refused},
      {267, {}, ByteFixture().fill(6, 0), kKlimgRecordUnreadable},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    RecordingVisitor visitor;
    visitor.accept = false;
    EXPECT_EQ(readTag(tagStream(row.id, row.params, row.data), visitor), row.code);
  }
  RecordingVisitor refusing;
  refusing.beginAnswer = 0;
  // beginTag answering 0 refuses before any data are read.
  EXPECT_EQ(readTag(tagStream(256, {}, ByteFixture()), refusing), kKlimgTagRefused);
  RecordingVisitor skipping;
  skipping.beginAnswer = 2;
  // A skip returns 0 even though the 104 bytes of record 264 are absent from the stream.
  EXPECT_EQ(readTag(tagStream(264, {}, ByteFixture()), skipping), 0);
  EXPECT_EQ(skipping.calls, 0);
}

TEST(KlimgFile, ChunkedBufferKeepsChunksOfASimilarSize) {
  KIChunkedBuffer store = countingStore(12, 20);
  // 64 bytes round down to 60, five elements a chunk; a request of 200 is within a factor of 4.
  store.setup(12, 200);
  EXPECT_EQ(store.count(), 20);
  // Element 19 still holds its first byte 19 * 12 = 228, so the elements survived setup.
  EXPECT_EQ(store.element(19)[0], static_cast<unsigned char>(19 * 12));
  // 1000 rounds to 996 bytes, over 4 x 60 = 240, so chunks and elements are dropped.
  store.setup(12, 1000);
  EXPECT_FALSE(store.hasStorage());
  // A request below 64 bytes gets chunks of 64.
  store.setup(8, 4);
  // 64 bytes hold eight 8-byte elements, so a ninth needs a second, zero-filled chunk.
  ASSERT_TRUE(store.resize(9));
  store.element(8)[7] = 0x5A;
  EXPECT_EQ(store.count(), 9);
  EXPECT_EQ(store.element(8)[7], 0x5A);
}

}  // namespace
