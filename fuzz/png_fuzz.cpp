// PNG reader: header and whole-image decode of arbitrary bytes, into an 8-bit and a float sink.
#include <cstdint>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "fuzz/capped_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "imagefile/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::inputFile(data, size, ".png");
  ImgInfo info;
  ReadPngInfo(path, info);
  KUtils::Array2D<KUtils::RGB32Bmp> sinkArray;
  fuzzing::CappedSink sink(sinkArray);
  LoadPngFile(path, sink, &info);
  KUtils::Array2D<KUtils::AColorBmp> floatSinkArray;
  fuzzing::CappedSink floatSink(floatSinkArray);
  LoadPngFile(path, floatSink, nullptr);
  return 0;
}
