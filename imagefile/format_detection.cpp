/*
 * Guesses an image format from a file's first bytes: fixed signatures are tried first, in a set
 * order where the first match wins, then two formats without one are judged by whether their
 * header fields look sane. DetectImageFileType reads into a zero-filled buffer of detectionBytes,
 * so comparisons may look past a short file's end and see zeros.
 */
#include "imagefile/format_detection.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "imagefile/byte_order.h"
#include "imagefile/file_handle.h"

namespace {

// No bounds check: callers pass a buffer of detectionBytes, so even the 8-byte comparison stays in
// range.
bool startsWith(const unsigned char* bytes, const char* magic, std::size_t length) {
  return std::memcmp(bytes, magic, length) == 0;
}


bool isOneOf(int value, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (value == a)
      return true;
  return false;
}

// Targa has no magic number: its 18-byte header must merely look sane.
bool isPlausibleTarga(const unsigned char* h) {
  // Example: 12 bits per pixel fails (above 8 and not a multiple of 8) while 4, 16 and 24 pass.
  // Width and height are read as signed 16-bit values, so a height whose high byte is 0x80 counts
  // as negative and is refused.
  const int bitsPerPixel = h[16];
  return isOneOf(h[2], {0, 1, 2, 3, 9, 10, 11}) && int16_t(readLE16(h + 12)) > 0 && int16_t(readLE16(h + 14)) > 0 &&
         (bitsPerPixel <= 8 || bitsPerPixel % 8 == 0);
}

bool isPlausiblePsd(const unsigned char* h) {
  const uint32_t height = readBE32(h + 14), width = readBE32(h + 18);
  const int channels = readBE16(h + 12);
  return startsWith(h, "8BPS", 4) && readBE16(h + 4) == 1 && height >= 1 && height <= 30000 && width >= 1 &&
         width <= 30000 && channels >= 1 && channels <= 56 && isOneOf(readBE16(h + 22), {1, 8, 16, 32}) &&
         isOneOf(readBE16(h + 24), {0, 1, 2, 3, 4, 7, 8, 9});
}

}  // namespace

ImageFileType detectImageFileTypeInBytes(const unsigned char* b, std::size_t count) {
  if (startsWith(b, "\x89PNG\r\n\x1a\n", 8))
    return IMAGE_FILE_PNG;
  if (startsWith(b, "\xFF\xD8\xFF", 3) && b[3] >= 0xC0)
    return IMAGE_FILE_JPEG;
  if (startsWith(b, "BM", 2))
    return IMAGE_FILE_BMP;
  if (startsWith(b, "\x76\x2F\x31\x01", 4))
    return IMAGE_FILE_EXR;
  if (startsWith(b, "#?", 2))
    return IMAGE_FILE_HDR;
  if (startsWith(b, "\x01\xDA", 2))
    return IMAGE_FILE_SGI;
  if (startsWith(b, "\x53\x80\xF6\x34", 4))
    return IMAGE_FILE_PIC;
  if (startsWith(b, "II\x2A\x00", 4) || startsWith(b, "MM\x00\x2A", 4))
    return IMAGE_FILE_TIFF;
  // Signature checks above need no count guard, since missing bytes are zero and fail the
  // comparison; these guards stop the field checks from judging padding.
  if (count < 18)
    return IMAGE_FILE_UNKNOWN;
  if (isPlausibleTarga(b))
    return IMAGE_FILE_TGA;
  if (count < 26)
    return IMAGE_FILE_UNKNOWN;
  if (isPlausiblePsd(b))
    return IMAGE_FILE_PSD;
  return IMAGE_FILE_UNKNOWN;
}

ImageFileType DetectImageFileType(const char* path) {
  unsigned char bytes[detectionBytes] = {};
  FileHandle file(std::fopen(path, "rb"));
  if (!file)
    return IMAGE_FILE_UNKNOWN;
  const std::size_t count = std::fread(bytes, 1, sizeof bytes, file.get());
  file.close();
  if (count == 0)
    return IMAGE_FILE_UNKNOWN;
  return detectImageFileTypeInBytes(bytes, count);
}
