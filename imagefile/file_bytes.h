// Byte-level helpers shared by the readers that parse their formats by hand: exact reads and the
// bytes a file still holds (so that sizes claimed by a header can be checked before anything is
// allocated for them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// True when all size bytes arrived.
inline bool readExact(FILE* file, void* buffer, size_t size) {
  return std::fread(buffer, 1, size, file) == size;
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
