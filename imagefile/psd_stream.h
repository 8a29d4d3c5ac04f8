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

  static uint16_t bigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
  static uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file;
  uint64_t fileSize = 0;
};
