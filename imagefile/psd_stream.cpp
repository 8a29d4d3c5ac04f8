/*
 * Wraps a FILE with big-endian reads and a file size measured once on construction, so callers can
 * check lengths against remaining() before trusting them.
 */
#include "imagefile/psd_stream.h"

#include <cstring>

#include "imagefile/byte_order.h"

PsdStream::PsdStream(std::FILE* f) : file(f) {
  if (!file)
    return;
  // If seeking to the end fails or the file is empty, the size stays 0. Every later seek past 0
  // and every skip of a nonzero count then fails.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    long end = std::ftell(file.get());
    if (end > 0)
      fileSize = uint64_t(end);
  }
  // Returns to the start whether or not measuring worked, so reading begins at byte 0.
  std::fseek(file.get(), 0, SEEK_SET);
}

uint64_t PsdStream::tell() const {
  if (!file)
    return 0;
  long position = std::ftell(file.get());
  return position < 0 ? 0 : uint64_t(position);
}

uint64_t PsdStream::remaining() const {
  uint64_t position = tell();
  // Clamped at 0 when the position is at or past the measured end.
  return position < fileSize ? fileSize - position : 0;
}

bool PsdStream::seek(uint64_t position) {
  if (!file || position > fileSize)
    return false;
  // A position equal to the size is accepted; it leaves nothing to read.
  return std::fseek(file.get(), long(position), SEEK_SET) == 0;
}

bool PsdStream::read(void* buffer, std::size_t count) {
  if (!file)
    return false;
  // A zero count succeeds without calling fread.
  return count == 0 || std::fread(buffer, 1, count, file.get()) == count;
}

bool PsdStream::readU8(uint8_t& value) { return read(&value, 1); }

bool PsdStream::readU16(uint16_t& value) {
  uint8_t bytes[2];
  if (!read(bytes, 2))
    return false;
  value = readBE16(bytes);
  return true;
}

bool PsdStream::readI16(int16_t& value) {
  uint16_t raw;
  if (!readU16(raw))
    return false;
  value = int16_t(raw);
  return true;
}

bool PsdStream::readU32(uint32_t& value) {
  uint8_t bytes[4];
  if (!read(bytes, 4))
    return false;
  value = readBE32(bytes);
  return true;
}

bool PsdStream::readI32(int32_t& value) {
  uint32_t raw;
  if (!readU32(raw))
    return false;
  value = int32_t(raw);
  return true;
}

bool PsdStream::readTag(const char* expected, bool& matches) {
  char tag[4];
  if (!read(tag, 4))
    return false;
  matches = std::memcmp(tag, expected, 4) == 0;
  return true;
}
