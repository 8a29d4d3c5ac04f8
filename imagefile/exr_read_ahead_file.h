// A file for OpenEXR's core reader that serves small reads from a window read ahead: walking a file's
// chunks asks for a few bytes of each, and one system read per chunk would cost more than the walk.
#pragma once

#include <openexr.h>

#include <cstdint>
#include <vector>

#include "imagefile/file_handle.h"

class ExrReadAheadFile {
 public:
  // Opens the file; `isOpen` is false when it cannot be opened.
  explicit ExrReadAheadFile(const char* path);

  bool isOpen() const { return bool(file); }
  // The file's size in bytes, -1 when unknown.
  int64_t byteCount() const { return size; }
  // Makes the core reader read through this file, which must outlive the context.
  void attach(exr_context_initializer_t& init);

 private:
  static int64_t readAt(exr_const_context_t, void* self, void* buffer, uint64_t count, uint64_t offset,
                        exr_stream_error_func_ptr_t);
  static int64_t sizeOf(exr_const_context_t, void* self);
  int64_t read(uint8_t* out, uint64_t count, uint64_t offset);
  // Reads `count` bytes at `offset` straight from the file; the count read, or -1.
  int64_t readFromFile(uint8_t* out, uint64_t count, uint64_t offset);

  FileHandle file;
  int64_t size = -1;
  std::vector<uint8_t> window;
  uint64_t windowStart = 0;
  uint64_t windowLength = 0;
};
