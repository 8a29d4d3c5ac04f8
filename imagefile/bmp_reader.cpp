#include "imagefile/bmp_reader.h"

#include <cstdint>

#include "bitmaps/pixels/image_limits.h"
#include "bitmaps/pixels/ref_counter.h"
#include "imagefile/byte_order.h"
#include "imagefile/file_bytes.h"
#include "imagefile/reader_sink.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteCapacity = 256;

struct BmpHeader {
  uint32_t dataOffset = 0;
  int32_t width = 0;
  int32_t height = 0;
  int bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;

  // Bytes of one pixel row: its bits rounded up to whole 32-bit words.
  int64_t rowBytes() const { return (int64_t(width) * bitsPerPixel + 31) / 32 * 4; }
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
  header.width = int32_t(readLE32(info + 4));
  header.height = int32_t(readLE32(info + 8));
  header.bitsPerPixel = readLE16(info + 14);
  header.compression = readLE32(info + 16);
  header.coloursUsed = readLE32(info + 32);
  if (header.compression != 0)
    return KUtils::IMG_ERROR_UNSUPPORTED;
  switch (header.bitsPerPixel) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return KUtils::IMG_ERROR_UNSUPPORTED;
  }
  // Top-down bitmaps (negative height) and sizes beyond the library's limit are not read.
  if (!KUtils::isReadableImageSize(header.width, header.height))
    return KUtils::IMG_ERROR_FORMAT;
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

  // Entries past the file's count stay zero, so any index reads a defined colour.
  uint32_t palette[kPaletteCapacity] = {};
  if (header.hasPalette()) {
    uint32_t count = header.coloursUsed != 0 ? header.coloursUsed : 1u << header.bitsPerPixel;
    if (count > kPaletteCapacity)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    unsigned char entries[kPaletteCapacity * 4];
    if (!readExact(file, entries, count * 4))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
    for (uint32_t i = 0; i < count; ++i)
      palette[i] = readLE32(entries + 4 * i);
  }
  if (info)
    fillInfo(header, *info);

  // The pixel rows must all be in the file before storage is allocated for them.
  const int64_t rowBytes = header.rowBytes();
  if (std::fseek(file, header.dataOffset, SEEK_SET) != 0 || bytesLeft(file) < rowBytes * header.height)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);

  if (int code = allocateSink(sink, header.width, header.height))
    return KUtils::ErrorChain::make(code);

  KUtils::RefArray<unsigned char> row;
  if (!row.allocate(int(rowBytes)))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  for (int y = header.height - 1; y >= 0; --y) {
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
          sink.setPixelARGB(x, y, readLE32(p));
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
