// JPEG reader: header and whole-image decode of arbitrary bytes.
#include <cstdint>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "fuzz/capped_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "imagefile/jpeg_reader.h"

// Reads the header on its own first, then decodes into a sink that refuses more than 1 << 22
// pixels, so huge declared sizes fail quickly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::inputFile(data, size, ".jpg");
  ImgInfo info;
  ReadJpegInfo(path, info);
  KUtils::Array2D<KUtils::RGB32Bmp> sinkArray;
  fuzzing::CappedSink sink(sinkArray);
  LoadJpegFile(path, sink, &info);
  return 0;
}
