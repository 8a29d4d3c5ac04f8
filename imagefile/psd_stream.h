// Big-endian reading of a PSD file that knows the file's size, so that every length taken from the file can be
// checked against what is really there before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class PsdStream {
 public:
  // Takes ownership of the file (closed on destruction); null gives a stream on which every read fails.
  explicit PsdStream(std::FILE* file);

  bool isOpen() const { return file != nullptr; }
  uint64_t size() const { return fileSize; }
  uint64_t tell() const;
  // Bytes between the current position and the end of the file.
  uint64_t remaining() const;

  // Positions beyond the end of the file fail: what lies there can never be read.
  bool seek(uint64_t position);
  bool skip(uint64_t count) { return count <= remaining() && seek(tell() + count); }

  bool read(void* buffer, std::size_t count);
  bool readU8(uint8_t& value);
  bool readU16(uint16_t& value);
  bool readI16(int16_t& value);
  bool readU32(uint32_t& value);
  bool readI32(int32_t& value);
  // Reads four bytes and tells whether they are the given four characters (such as "8BIM").
  bool readTag(const char* expected, bool& matches);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file;
  uint64_t fileSize = 0;
};
