// OpenEXR reading: header, whole scan-line image, texture facts and the first tiles of arbitrary bytes.
#include <cstdint>
#include <iostream>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "fuzz/capped_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "imagefile/exr_reader.h"
#include "imagefile/exr_texture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // OpenEXR's messages for every broken input would drown the fuzzer's own output.
  static const bool quiet = (std::cerr.setstate(std::ios::failbit), true);
  (void)quiet;
  const char* path = fuzzing::inputFile(data, size, ".exr");
  ImgInfo info;
  ReadExrInfo(path, info);
  KUtils::Array2D<AColorEXR> sinkArray;
  fuzzing::CappedSink sink(sinkArray);
  LoadExrFile(path, sink, &info);
  ExrTextureFile texture;
  texture.path = path;
  if (ReadExrTextureInfo(path, texture.info).isError() || !texture.info.tiledMipmapped)
    return 0;
  // Tiles are written at their whole size: keep the sink small enough for a fuzzer's memory.
  const ExrTextureInfo& t = texture.info;
  if (t.tileWidth > 256 || t.tileHeight > 256)
    return 0;
  KUtils::Array2D<AColorEXR> tileSink;
  tileSink.setSize(2 * t.tileWidth, 2 * t.tileHeight);
  if (!tileSink.allocate())
    return 0;
  for (int level = 0; level < static_cast<int>(t.levels.size()) && level < 3; ++level)
    for (int tile = 0; tile < 4; ++tile)
      texture.readTile(tile % 2, tile / 2, level, tileSink);
  return 0;
}
