#include "imagefile/jpeg_frame_coding.h"

#include "imagefile/byte_order.h"

namespace {

// Markers that stand alone, without a length: start of image, the temporary marker, restarts.
bool standsAlone(uint8_t marker) { return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Frame headers are 0xC0 to 0xCF but for DHT (C4), JPG (C8) and DAC (CC); those from C9 on code
// arithmetically.
bool isFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

JpegFrameCoding jpegFrameCoding(const uint8_t* bytes, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (bytes[at] != 0xFF)
      return JpegFrameCoding::Unknown;
    while (at < size && bytes[at] == 0xFF)  // fill bytes may stand before a marker
      ++at;
    if (at == size)
      return JpegFrameCoding::Unknown;
    const uint8_t marker = bytes[at++];
    if (isFrameHeader(marker))
      return marker >= 0xC9 ? JpegFrameCoding::Arithmetic : JpegFrameCoding::Huffman;
    if (marker == 0xDA || marker == 0xD9)
      return JpegFrameCoding::Unknown;
    if (standsAlone(marker))
      continue;
    if (size - at < 2 || readBE16(bytes + at) < 2)
      return JpegFrameCoding::Unknown;
    at += readBE16(bytes + at);
  }
  return JpegFrameCoding::Unknown;
}
