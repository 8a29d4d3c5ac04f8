/*
 * Builds chunk files with ChunkFileWriter and reads them back with ChunkFileReader, both from
 * memory (Bytes) and through a file on disk (Finish and the path constructor). sample() gives a
 * small nested file, and walk() descends through any file the way a loader would. Together they
 * show that every cut or corrupted byte sequence ends in IO_ERROR rather than a read outside the
 * data. Other tests check that the writer refuses unbalanced chunks and stray data, that reads
 * stay inside the open chunk, and that nesting stops at ChunkFileReader::kMaxDepth.
 */
#include "host/chunk_file.h"

#include "platform/host/test_temp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file with a top chunk 0x10 holding data and two sub-chunks, and an unknown top chunk 0x99.
std::vector<std::uint8_t> sample() {
  // The layout is a 12-byte header, then 0x10 at byte 12 with 22 body bytes (4 data, 0x11 with
  // "hello", an empty 0x12), then 0x99 at byte 40, for 54 bytes in all.
  ChunkFileWriter writer;
  ULONG written = 0;
  const std::int32_t number = 42;
  writer.BeginChunk(0x10);
  EXPECT_EQ(writer.Write(&number, sizeof number, &written), IO_OK);
  EXPECT_EQ(written, sizeof number);
  writer.BeginChunk(0x11);
  writer.WriteCString("hello");
  writer.EndChunk();
  writer.BeginChunk(0x12);
  writer.EndChunk();
  writer.EndChunk();
  writer.BeginChunk(0x99);
  writer.WriteCString("unknown");
  writer.EndChunk();
  // Bytes gives the finished file without touching the disk.
  return writer.Bytes();
}

TEST(ChunkFile, RoundTripThroughADiskFile) {
  ChunkFileWriter writer;
  writer.BeginChunk(0x10);
  const std::int32_t number = 7;
  ULONG written = 0;
  writer.Write(&number, sizeof number, &written);
  writer.EndChunk();
  const std::string path = HostTestPath("chunk_round_trip.kscn");
  ASSERT_EQ(writer.Finish(path), IO_OK);

  ChunkFileReader reader(path);
  ASSERT_TRUE(reader.IsOpen());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0x10);
  EXPECT_EQ(reader.CurChunkLength(), sizeof number);
  std::int32_t read = 0;
  ULONG count = 0;
  EXPECT_EQ(reader.Read(&read, sizeof read, &count), IO_OK);
  EXPECT_EQ(read, 7);
  EXPECT_EQ(count, sizeof read);
  EXPECT_EQ(reader.CloseChunk(), IO_OK);
  // The top level is at its end once its only chunk is closed.
  EXPECT_EQ(reader.OpenChunk(), IO_END);
}

TEST(ChunkFile, NestedChunksAndSkippedUnknownOnes) {
  ChunkFileReader reader(sample());
  ASSERT_TRUE(reader.IsOpen());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  ASSERT_EQ(reader.CurChunkID(), 0x10);
  std::int32_t number = 0;
  ULONG count = 0;
  ASSERT_EQ(reader.Read(&number, sizeof number, &count), IO_OK);
  EXPECT_EQ(number, 42);
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0x11);
  char* text = nullptr;
  ASSERT_EQ(reader.ReadCStringChunk(&text), IO_OK);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(reader.CloseChunk(), IO_OK);
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0x12);
  EXPECT_EQ(reader.CurChunkLength(), 0u);
  EXPECT_EQ(reader.CloseChunk(), IO_OK);
  EXPECT_EQ(reader.OpenChunk(), IO_END) << "no more sub-chunks of 0x10";
  EXPECT_EQ(reader.CloseChunk(), IO_OK);
  // The unknown chunk is closed unread: the reader goes on behind it.
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0x99);
  EXPECT_EQ(reader.CloseChunk(), IO_OK);
  EXPECT_EQ(reader.OpenChunk(), IO_END);
  // Only the root frame is left, and it can't be closed.
  EXPECT_EQ(reader.CloseChunk(), IO_ERROR) << "no chunk is open";
}

TEST(ChunkFile, ReadsStayInsideTheChunk) {
  ChunkFileReader reader(sample());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  std::uint8_t buffer[64];
  ULONG count = 99;
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, &count), IO_ERROR) << "more than the chunk holds";
  // On failure the count is reset to 0.
  EXPECT_EQ(count, 0u);
  ChunkFileReader outside(sample());
  // No chunk has been opened, so there is nowhere to read from.
  EXPECT_EQ(outside.Read(buffer, 1, &count), IO_ERROR) << "data outside every chunk";
}

TEST(ChunkFile, WriterRefusesUnbalancedChunksAndStrayData) {
  ChunkFileWriter open;
  open.BeginChunk(1);
  EXPECT_EQ(open.Finish(HostTestPath("unbalanced.kscn")), IO_ERROR);
  ChunkFileWriter extraEnd;
  extraEnd.EndChunk();
  // Here the failure comes from the extra EndChunk, not from an open chunk.
  EXPECT_EQ(extraEnd.Finish(HostTestPath("unbalanced.kscn")), IO_ERROR);
  ChunkFileWriter stray;
  ULONG written = 0;
  // Data written before any chunk is refused.
  EXPECT_EQ(stray.Write("x", 1, &written), IO_ERROR);
}

// Walks every chunk of a file, reading all data; answers the first non-OK result.
IOResult walk(ChunkFileReader& reader, int depth = 0) {
  IOResult result;
  while ((result = reader.OpenChunk()) == IO_OK) {
    // Reads the number and walks the sub-chunks of 0x10 chunks only; every other chunk is closed
    // unread.
    if (depth < 2 && reader.CurChunkID() == 0x10) {
      std::int32_t number;
      ULONG count;
      if (reader.Read(&number, sizeof number, &count) != IO_OK) return IO_ERROR;
      if ((result = walk(reader, depth + 1)) != IO_OK) return result;
    }
    if ((result = reader.CloseChunk()) != IO_OK) return result;
  }
  // IO_END is the normal end of a level, not an error.
  return result == IO_END ? IO_OK : result;
}

TEST(ChunkFile, EveryTruncationIsAnErrorNeverACrash) {
  const std::vector<std::uint8_t> whole = sample();
  {
    ChunkFileReader reader(whole);
    EXPECT_EQ(walk(reader), IO_OK);
  }
  // No prefix opens: those under 12 bytes or with a cut magic fail at once, and the rest disagree
  // with the recorded length of 42. walk then fails at its first OpenChunk.
  for (size_t size = 0; size < whole.size(); ++size) {
    ChunkFileReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
    EXPECT_FALSE(reader.IsOpen()) << "truncated to " << size << " bytes";
    EXPECT_EQ(walk(reader), IO_ERROR) << "truncated to " << size << " bytes";
  }
  // The length in the header is checked too: a file that says it is longer than it is.
  std::vector<std::uint8_t> longer = whole;
  // Now 43 bytes follow the header, but the header records 42.
  longer.push_back(0);
  EXPECT_FALSE(ChunkFileReader(longer).IsOpen());
}

TEST(ChunkFile, CorruptLengthsAreErrors) {
  struct Case {
    const char* what;
    size_t offset;
    std::uint8_t value;
  };
  // The first chunk's header starts at byte 12: id (2 bytes), then the length (4 bytes); its data (4
  // bytes) is followed by the header of its first sub-chunk at byte 22.
  const Case cases[] = {
      {"length beyond the file", 17, 0x7f},
      {"length longer than the file's chunks", 14, 0},
      {"sub-chunk longer than its parent", 24, 0x40},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = sample();
    // A value of 0 means "add 0x60 to the byte" instead of "set it".
    if (c.value == 0)
      bytes[c.offset] = static_cast<std::uint8_t>(bytes[c.offset] + 0x60);
    else
      bytes[c.offset] = c.value;
    ChunkFileReader reader(bytes);
    EXPECT_EQ(walk(reader), IO_ERROR) << c.what;
  }
  // Eight bytes are also too short for the 12-byte header.
  ChunkFileReader wrongMagic(std::vector<std::uint8_t>{'N', 'O', 'T', 'A', 'S', 'C', 'N', '1'});
  EXPECT_FALSE(wrongMagic.IsOpen());
  ChunkFileReader missing(HostTestPath("no_such_file.kscn"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.OpenChunk(), IO_ERROR);
}

TEST(ChunkFile, NestingIsBounded) {
  ChunkFileWriter writer;
  // Nests kMaxDepth + 2 chunks and closes them all, so the file itself is balanced.
  for (int i = 0; i <= ChunkFileReader::kMaxDepth + 1; ++i) writer.BeginChunk(1);
  for (int i = 0; i <= ChunkFileReader::kMaxDepth + 1; ++i) writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  IOResult result = IO_OK;
  int depth = 0;
  while ((result = reader.OpenChunk()) == IO_OK) ++depth;
  EXPECT_EQ(result, IO_ERROR);
  // Exactly kMaxDepth chunks open before the bound stops the next one.
  EXPECT_EQ(depth, ChunkFileReader::kMaxDepth);
}

}  // namespace
