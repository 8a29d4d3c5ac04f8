// Fuzz target of the Softimage PIC reader.
#include "fuzz/stream_reader_fuzz.h"
#include "imagefile/pic_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzStreamLoader(loadPicStream, data, size);
}
