// Fuzz target of the Windows bitmap reader.
#include "fuzz/stream_reader_fuzz.h"
#include "imagefile/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzStreamLoader(loadBmpStream, data, size);
}
