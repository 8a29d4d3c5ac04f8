// LoadImageFile: detection and dispatch to every reader of the table, by content (the name has no
// known extension) and by name (the first byte picks the extension the input is given under).
#include <cstdint>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "fuzz/capped_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "imagefile/format_detection.h"
#include "imagefile/load_image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {".bin", ".png", ".jpg", ".tga", ".bmp", ".exr", ".hdr",
                                           ".sgi", ".pic", ".tif", ".psd"};
  constexpr size_t extensionCount = sizeof extensions / sizeof extensions[0];
  const char* extension = size ? extensions[data[0] % extensionCount] : extensions[0];
  const char* path = fuzzing::inputFile(data, size, extension);
  DetectImageFileType(path);
  KUtils::Array2D<KUtils::AColorBmp> sinkArray;
  fuzzing::CappedSink sink(sinkArray);
  ImgInfo info;
  LoadImageFile(path, "", "", sink, &info);
  return 0;
}
