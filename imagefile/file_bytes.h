// Byte-level helpers shared by the readers that parse their formats by hand: exact reads, the
// little- and big-endian integers of file headers, and the bytes a file still holds (so that
// sizes claimed by a header can be checked before anything is allocated for them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// True when all size bytes arrived.
inline bool readExact(FILE* file, void* buffer, size_t size) {
  return std::fread(buffer, 1, size, file) == size;
}

inline uint16_t readLE16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t readLE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t readBE16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t readBE32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Bytes between the current position and the end of the file; the position is kept.
// -1 when the stream cannot tell.
inline int64_t bytesLeft(FILE* file) {
  long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
    return -1;
  long end = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return end < here ? 0 : int64_t(end) - here;
}
