// One channel of a PSD layer, of the composite image or of the result: where its data lies in the file, and the
// data once decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagefile/psd_rect.h"

class PsdStream;

// Channel ids of a layer record besides the colour channels 0, 1, 2, ...
enum : int16_t {
  psdTransparencyId = -1,
  psdUserMaskId = -2,
  psdRealUserMaskId = -3,  // never decoded
};

// Compression values of channel data.
enum : uint16_t {
  psdRaw = 0,
  psdPackBits = 1,
  psdZip = 2,
  psdZipWithPrediction = 3,
};

struct PsdChannel {
  int16_t id = 0;
  bool hasRect = false;  // channels without a rect (a user mask of a layer without mask data) are never decoded
  PsdRect rect;
  uint16_t compression = psdRaw;
  uint32_t size = 0;  // length of the compressed data in the file; the decoded length is data.size()
  std::vector<uint8_t> data;
  uint64_t offset = 0;  // file position of the compressed data

  // Decodes the channel's data for samples of `depth` bits; the file position is restored afterwards. Short or
  // corrupt data leaves the channel with what was decoded (rows that cannot be completed are dropped).
  void decode(PsdStream& file, int depth);
  // 16-bit samples keep their high byte, 32-bit float samples become truncate(v x 255) clamped to 0..255.
  void reduceTo8Bit(int depth);

  // The 8-bit sample at a point of the rect; 0 where the decoded data does not reach.
  uint8_t sampleAt(int64_t row, int64_t column) const {
    std::size_t index = rect.indexOf(row, column);
    return index < data.size() ? data[index] : 0;
  }
  void release() { data = std::vector<uint8_t>(); }
};
