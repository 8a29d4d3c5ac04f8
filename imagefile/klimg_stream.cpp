/*
 * KIMemoryStream keeps its bytes in a vector with a cursor: reads copy what lies between the
 * cursor and the end, writes grow the vector when they pass its end, and seek only moves the
 * cursor.
 */
#include "imagefile/klimg_stream.h"

#include <cstring>
#include <new>

namespace {
constexpr int kStreamError = 1;
}

int KIMemoryStream::read(void* buffer, int64_t bytes, int64_t* done) {
  *done = 0;
  if (bytes < 0)
    return kStreamError;
  const int64_t available = int64_t(bytes_.size()) - position_;
  // Reading at or past the end moves nothing yet still returns 0, so a short read shows only in
  // done.
  const int64_t n = bytes < available ? bytes : (available > 0 ? available : 0);
  if (n > 0)
    std::memcpy(buffer, bytes_.data() + position_, size_t(n));
  position_ += n;
  *done = n;
  return 0;
}

int KIMemoryStream::write(const void* buffer, int64_t bytes, int64_t* done) {
  *done = 0;
  if (bytes < 0)
    return kStreamError;
  const size_t end = size_t(position_ + bytes);
  try {
    if (end > bytes_.size())
      bytes_.resize(end);
  } catch (const std::bad_alloc&) {
    return kStreamError;
  }
  if (bytes > 0)
    std::memcpy(bytes_.data() + position_, buffer, size_t(bytes));
  position_ += bytes;
  *done = bytes;
  return 0;
}

int KIMemoryStream::seek(int64_t position) {
  if (position < 0)
    return kStreamError;
  position_ = position;
  return 0;
}
