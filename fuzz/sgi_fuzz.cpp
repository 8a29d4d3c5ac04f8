// Fuzz target of the SGI reader.
#include "fuzz/stream_reader_fuzz.h"
#include "imagefile/sgi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzStreamLoader(loadSgiStream, data, size);
}
