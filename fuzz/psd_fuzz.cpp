// PSD reader: header, merged image and named-group compositing of arbitrary bytes.
#include <cstdint>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "fuzz/capped_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "imagefile/psd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::inputFile(data, size, ".psd");
  ImgInfo info;
  ReadPsdInfo(path, info);
  KUtils::Array2D<KUtils::RGB32Bmp> sinkArray;
  fuzzing::CappedSink sink(sinkArray);
  LoadPsdFile(path, "Composite", "Alpha 1", sink, &info);
  // The seeds name their top-level group "G".
  LoadPsdFile(path, "G", "Default", sink, nullptr);
  LoadPsdFile(path, "G", "Alpha 1", sink, nullptr);
  return 0;
}
