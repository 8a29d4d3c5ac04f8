#include "imagefile/bmp_reader.h"

#include <algorithm>
#include <cstdint>

#include "bitmaps/pixels/image_limits.h"
#include "bitmaps/pixels/ref_counter.h"
#include "imagefile/byte_order.h"
#include "imagefile/file_bytes.h"
#include "imagefile/reader_sink.h"

namespace {

constexpr int kFileHeaderSize = 14;
// The fields read all lie in the first 40 bytes of the info header; the larger Windows headers (52, 56,
// 108 and 124 bytes) and the 64-byte OS/2 2.x header add theirs after them.
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteCapacity = 256;

struct BmpHeader {
  uint32_t dataOffset = 0;
  uint32_t infoSize = 0;
  int32_t width = 0;
  int32_t height = 0;     // the number of rows, also for a top-down bitmap
  bool topDown = false;   // a negative height in the file: the top row comes first
  int bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;

  // Bytes of one pixel row: its bits rounded up to whole 32-bit words.
  int64_t rowBytes() const { return (int64_t(width) * bitsPerPixel + 31) / 32 * 4; }
  // Bytes the pixels take, the rows' padding aside: the last row's padding may be missing from a file.
  int64_t pixelBytes() const { return rowBytes() * (height - 1) + (int64_t(width) * bitsPerPixel + 7) / 8; }
  bool hasPalette() const { return bitsPerPixel <= 8; }
};

// Reads both headers and refuses what no reader here decodes: 0 or an image error code.
int readBmpHeader(FILE* file, BmpHeader& header) {
  unsigned char bytes[kFileHeaderSize + kInfoHeaderSize];
  if (!readExact(file, bytes, kFileHeaderSize))
    return KUtils::IMG_ERROR_READ;
  if (readLE16(bytes) != 0x4D42)
    return KUtils::IMG_ERROR_FORMAT;
  if (!readExact(file, bytes + kFileHeaderSize, kInfoHeaderSize))
    return KUtils::IMG_ERROR_READ;
  const unsigned char* info = bytes + kFileHeaderSize;
  header.dataOffset = readLE32(bytes + 10);
  header.infoSize = readLE32(info);
  // The smaller OS/2 headers (12 to 36 bytes) are laid out otherwise.
  if (header.infoSize < kInfoHeaderSize)
    return KUtils::IMG_ERROR_UNSUPPORTED;
  header.width = int32_t(readLE32(info + 4));
  const int64_t height = int32_t(readLE32(info + 8));
  header.topDown = height < 0;
  header.bitsPerPixel = readLE16(info + 14);
  header.compression = readLE32(info + 16);
  header.coloursUsed = readLE32(info + 32);
  if (header.compression != 0)
    return KUtils::IMG_ERROR_UNSUPPORTED;
  switch (header.bitsPerPixel) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return KUtils::IMG_ERROR_UNSUPPORTED;
  }
  // Sizes beyond the library's limit are not read.
  if (!KUtils::isReadableImageSize(header.width, header.topDown ? -height : height))
    return KUtils::IMG_ERROR_FORMAT;
  header.height = int32_t(header.topDown ? -height : height);
  return 0;
}

void fillInfo(const BmpHeader& header, ImgInfo& info) {
  info = ImgInfo();
  // The full size: a checked size never needs cutting to 16 bits.
  info.width = header.width;
  info.height = header.height;
  info.bitsPerPixel = header.bitsPerPixel;
  info.channels = header.bitsPerPixel / 8;
}

}  // namespace

KUtils::ErrorChain loadBmpStream(FILE* file, ImgBuffer& sink, ImgInfo* info) {
  BmpHeader header;
  if (int code = readBmpHeader(file, header))
    return KUtils::ErrorChain::make(code);

  // Entries past the file's count stay opaque black, so any index reads a defined colour. An entry's
  // fourth byte is reserved, not alpha: paletted bitmaps are opaque.
  uint32_t palette[kPaletteCapacity];
  std::fill(palette, palette + kPaletteCapacity, 0xFF000000u);
  if (header.hasPalette()) {
    uint32_t count = header.coloursUsed != 0 ? header.coloursUsed : 1u << header.bitsPerPixel;
    if (count > kPaletteCapacity)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    // The palette follows the info header, whatever its size.
    unsigned char entries[kPaletteCapacity * 4];
    if (std::fseek(file, long(kFileHeaderSize) + long(header.infoSize), SEEK_SET) != 0 ||
        !readExact(file, entries, count * 4))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
    for (uint32_t i = 0; i < count; ++i)
      palette[i] = 0xFF000000u | readLE32(entries + 4 * i);
  }
  if (info)
    fillInfo(header, *info);

  // The pixels must all be in the file before storage is allocated for them.
  const int64_t rowBytes = header.rowBytes();
  if (std::fseek(file, header.dataOffset, SEEK_SET) != 0 || bytesLeft(file) < header.pixelBytes())
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);

  KUtils::RefArray<unsigned char> row;
  if (!row.allocate(int(rowBytes)))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  // A 32-bit bitmap whose fourth bytes are all 0 has no alpha: it is opaque. The rows are looked
  // through once for that before they are decoded.
  uint32_t noAlpha = 0;
  if (header.bitsPerPixel == 32) {
    bool alphaFound = false;
    for (int i = 0; i < header.height && !alphaFound; ++i) {
      if (!readExact(file, row.data(), size_t(rowBytes)))
        return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
      for (int x = 0; x < header.width && !alphaFound; ++x)
        alphaFound = row.data()[4 * x + 3] != 0;
    }
    noAlpha = alphaFound ? 0 : 0xFF000000u;
    if (std::fseek(file, header.dataOffset, SEEK_SET) != 0)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  }

  if (int code = allocateSink(sink, header.width, header.height))
    return KUtils::ErrorChain::make(code);
  for (int i = 0; i < header.height; ++i) {
    const int y = header.topDown ? i : header.height - 1 - i;
    if (std::fread(row.data(), 1, size_t(rowBytes), file) == 0)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
    const unsigned char* p = row.data();
    switch (header.bitsPerPixel) {
      case 1:
        for (int x = 0; x < header.width; ++x)
          sink.setPixelARGB(x, y, palette[(p[x >> 3] >> (7 - (x & 7))) & 1]);
        break;
      case 4:
        for (int x = 0; x < header.width; ++x)
          sink.setPixelARGB(x, y, palette[(x & 1) ? p[x >> 1] & 0x0F : p[x >> 1] >> 4]);
        break;
      case 8:
        for (int x = 0; x < header.width; ++x)
          sink.setPixelARGB(x, y, palette[p[x]]);
        break;
      case 24:
        for (int x = 0; x < header.width; ++x, p += 3)
          sink.setPixelARGB(x, y, 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        break;
      case 32:
        for (int x = 0; x < header.width; ++x, p += 4)
          sink.setPixelARGB(x, y, readLE32(p) | noAlpha);
        break;
    }
  }
  return KUtils::ErrorChain();
}

KUtils::ErrorChain LoadBmpFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  return readFileStream(path, [&](FILE* file) { return loadBmpStream(file, sink, info); });
}

KUtils::ErrorChain ReadBmpInfo(const char* path, ImgInfo& info) {
  return readFileStream(path, [&](FILE* file) {
    BmpHeader header;
    if (int code = readBmpHeader(file, header))
      return KUtils::ErrorChain::make(code);
    // The header operation describes only the true-colour bitmaps.
    if (header.bitsPerPixel != 24 && header.bitsPerPixel != 32)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_UNSUPPORTED);
    fillInfo(header, info);
    return KUtils::ErrorChain();
  });
}
