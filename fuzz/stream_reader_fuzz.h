// Shared body of the fuzz targets of the readers that parse a stream by hand: the input becomes a
// memory stream, the reader loads it into a checked sink, and any write outside the image aborts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/checked_sink.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

using StreamLoader = KUtils::ErrorChain (*)(std::FILE* file, ImgBuffer& sink, ImgInfo* info);

inline int fuzzStreamLoader(StreamLoader load, const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return 0;
  // Small enough that every input runs quickly; larger images are refused as out of memory.
  CheckedSink sink(int64_t(1) << 22);
  ImgInfo info;
  load(file, sink, &info);
  std::fclose(file);
  if (sink.strayWrites() != 0)
    std::abort();
  return 0;
}
