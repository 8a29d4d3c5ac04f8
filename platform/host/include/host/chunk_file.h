// The scene file on disk: a header (8 magic bytes and the 32-bit length of what follows), then nested
// chunks. A chunk is a 16-bit id, a 32-bit length
// of its content, then the content: data, sub-chunks, or both. All numbers are little-endian.
#pragma once

#include "host/iosave.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds the file in memory; Finish writes it.
class ChunkFileWriter : public ISave {
 public:
  ChunkFileWriter();
  void BeginChunk(USHORT id) override;
  void EndChunk() override;
  // Data belongs to a chunk: a write outside every chunk fails.
  IOResult Write(const void* buffer, ULONG bytes, ULONG* written) override;
  IOResult WriteCString(const char* text) override;
  // Completes the header and writes the file; IO_ERROR when chunks are unbalanced, a chunk grew beyond 4 GB or the disk fails.
  IOResult Finish(const std::string& path);
  // The file as Finish writes it (header completed), for readers in memory.
  std::vector<std::uint8_t> Bytes() const;

 private:
  std::vector<std::uint8_t> bytes;
  std::vector<size_t> openChunks;  // offsets of the open chunks' headers
  bool failed = false;
};

// Reads a file (or bytes) with every length checked against its enclosing chunk: a damaged file
// answers IO_ERROR, never reads outside its data.
class ChunkFileReader : public ILoad {
 public:
  static constexpr int kMaxDepth = 256;

  explicit ChunkFileReader(const std::string& path);
  explicit ChunkFileReader(std::vector<std::uint8_t> data);
  // False when the file could not be read, has no scene-file header or is not as long as it says.
  bool IsOpen() const { return open; }

  IOResult OpenChunk() override;
  USHORT CurChunkID() override;
  ULONG CurChunkLength() override;
  IOResult CloseChunk() override;
  IOResult Read(void* buffer, ULONG bytes, ULONG* read) override;
  IOResult ReadCStringChunk(char** text) override;

 private:
  struct Frame {
    USHORT id;
    size_t start;
    size_t end;
    size_t cursor;
  };
  void Start();

  std::vector<std::uint8_t> data;
  std::vector<Frame> frames;  // frames[0] is the whole file after the header
  std::string lastString;
  bool open = false;
};
