// Fuzz target of the Radiance HDR reader.
#include "fuzz/stream_reader_fuzz.h"
#include "imagefile/hdr_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzStreamLoader(loadHdrStream, data, size);
}
