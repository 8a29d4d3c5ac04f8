// Fuzz target of the Targa reader.
#include "fuzz/stream_reader_fuzz.h"
#include "imagefile/tga_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzStreamLoader(loadTgaStream, data, size);
}
