// The 26-byte header of a PSD file and the reader's own result codes.
#pragma once

#include <cstdint>

class PsdStream;

// Results of the PSD reader's steps; psdErrorToImgError turns them into image error codes.
enum PsdReadCode : int {
  psdOk = 0,
  psdCannotOpen = 1,
  psdReadFailed = 2,  // a read or seek failed, or a resource signature is wrong
  psdInvalidStructure = 4,
  psdUnsupported = 5,
};

// The largest width and height a PSD file may declare, for the document and for every layer and mask rect.
constexpr int64_t psdMaxDimension = 30000;

// Bytes of one row of `width` samples of `depth` bits, the last byte filled up.
constexpr uint64_t psdRowBytes(uint64_t width, int depth) { return (width * uint64_t(depth) + 7) / 8; }

struct PsdHeader {
  uint16_t version = 0;
  uint16_t channels = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint16_t depth = 0;  // bits per sample
  uint16_t mode = 0;   // PsdColorMode
};

// Reads and tests the header: signature "8BPS", version 1, 1 to 56 channels, width and height 1 to the maximum,
// depth 8, 16 or 32 (or 1 in bitmap mode) and a colour mode the reader knows. A file too short for it fails the test. A document
// beyond the library's image limits is not supported.
PsdReadCode readPsdHeader(PsdStream& file, PsdHeader& header);
