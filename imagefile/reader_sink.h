// What every reader that decodes by hand does around its own parsing: it opens its file and reads
// it as a stream, and it sizes the sink once the header is checked.
#pragma once

#include <cstdio>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/file_handle.h"
#include "imagefile/file_open.h"
#include "runtime/error_chain.h"

// Opens the file for reading and runs the stream operation on it; the file is closed on every exit.
template <class StreamOperation>
KUtils::ErrorChain readFileStream(const char* path, StreamOperation operation) {
  FileHandle file(openFileWithRetry(path, "rb"));
  if (!file)
    return makeOpenError();
  return operation(file.get());
}

// Sizes and allocates the sink: 0, or the image error code to report.
inline int allocateSink(ImgBuffer& sink, int width, int height) {
  if (!sink.setSize(width, height))
    return KUtils::IMG_ERROR_FORMAT;
  return sink.allocate() ? 0 : KUtils::IMG_ERROR_MEMORY;
}
