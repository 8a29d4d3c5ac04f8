#include "imagefile/exr_read_ahead_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Enough for a hundred small chunk headers, little to copy for a large chunk.
constexpr uint64_t kWindowBytes = 16384;

}  // namespace

ExrReadAheadFile::ExrReadAheadFile(const char* path) : file(std::fopen(path, "rb")) {
  if (!file)
    return;
  // The window is the only buffer: every read of the file is one system read.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  if (std::fseek(file.get(), 0, SEEK_END) == 0)
    size = std::ftell(file.get());
}

void ExrReadAheadFile::attach(exr_context_initializer_t& init) {
  init.user_data = this;
  init.read_fn = readAt;
  init.size_fn = sizeOf;
}

int64_t ExrReadAheadFile::readAt(exr_const_context_t, void* self, void* buffer, uint64_t count, uint64_t offset,
                                 exr_stream_error_func_ptr_t) {
  return static_cast<ExrReadAheadFile*>(self)->read(static_cast<uint8_t*>(buffer), count, offset);
}

int64_t ExrReadAheadFile::sizeOf(exr_const_context_t, void* self) { return static_cast<ExrReadAheadFile*>(self)->size; }

int64_t ExrReadAheadFile::read(uint8_t* out, uint64_t count, uint64_t offset) {
  // Large reads (offset tables, whole chunks) go to the file as they are.
  if (count > kWindowBytes)
    return readFromFile(out, count, offset);
  // Written so that no sum wraps: offsets come from the file.
  if (offset < windowStart || offset - windowStart > windowLength || count > windowStart + windowLength - offset) {
    window.resize(kWindowBytes);
    const int64_t got = readFromFile(window.data(), kWindowBytes, offset);
    if (got < 0)
      return -1;
    windowStart = offset;
    windowLength = static_cast<uint64_t>(got);
  }
  // Past the end of the file the window holds fewer bytes than asked for: a short read, as pread gives.
  const uint64_t available = std::min(count, windowStart + windowLength - offset);
  std::memcpy(out, window.data() + (offset - windowStart), available);
  return static_cast<int64_t>(available);
}

int64_t ExrReadAheadFile::readFromFile(uint8_t* out, uint64_t count, uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
      std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
    return -1;
  return static_cast<int64_t>(std::fread(out, 1, count, file.get()));
}
