#include "imagefile/psd_header.h"

#include <cstring>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/byte_order.h"
#include "imagefile/psd_color_mode.h"
#include "imagefile/psd_stream.h"

PsdReadCode readPsdHeader(PsdStream& file, PsdHeader& header) {
  uint8_t bytes[26];
  if (!file.read(bytes, sizeof bytes))
    return psdInvalidStructure;
  header.version = readBE16(bytes + 4);
  header.channels = readBE16(bytes + 12);
  header.height = readBE32(bytes + 14);
  header.width = readBE32(bytes + 18);
  header.depth = readBE16(bytes + 22);
  header.mode = readBE16(bytes + 24);

  bool sizeOk = header.width >= 1 && header.width <= psdMaxDimension && header.height >= 1 &&
                header.height <= psdMaxDimension;
  // One bit per sample only in bitmap mode: no other mode's reading takes samples narrower than a byte.
  bool depthOk = (header.depth == 1 && header.mode == psdBitmap) || header.depth == 8 || header.depth == 16 ||
                 header.depth == 32;
  bool modeOk = header.mode <= psdCmyk || header.mode == psdMultichannel || header.mode == psdDuotone ||
                header.mode == psdLab;
  if (std::memcmp(bytes, "8BPS", 4) != 0 || header.version != 1 || header.channels < 1 || header.channels > 56 ||
      !sizeOk || !depthOk || !modeOk)
    return psdInvalidStructure;
  // A valid document larger than the library's images can be.
  if (!KUtils::isReadableImageSize(header.width, header.height))
    return psdUnsupported;
  return psdOk;
}
