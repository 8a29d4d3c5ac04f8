/*
 * Reads Targa files into an ImgBuffer. loadTgaStream parses the 18-byte header with readTgaHeader
 * and skips the ID field. It then checks the image type, size and pixel depth, and checks that
 * enough bytes remain, all before allocateSink reserves any storage. It then hands a PixelCursor
 * to readUncompressed or readRunLength, which turn each stored pixel into 0xAARRGGBB through
 * pixelValue; the cursor maps file order to sink positions. LoadTgaFile and ReadTgaInfo open the
 * path through readFileStream, and ReadTgaInfo stops after the header.
 */
#include "imagefile/tga_reader.h"

#include <cstdint>
#include <vector>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/byte_order.h"
#include "imagefile/file_bytes.h"
#include "imagefile/reader_sink.h"

namespace {

// kMaxPixelBytes bounds one stored pixel and kMaxPacketPixels the pixels one packet can name
// (seven count bits plus one); together they size readRunLength's buffer.
constexpr int kHeaderSize = 18;
constexpr int kMaxPixelBytes = 4;
constexpr int kMaxPacketPixels = 128;

struct TgaHeader {
  int idLength = 0;
  int imageType = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  int descriptor = 0;

  // Depth truncates to whole bytes: 15 gives 1, 16 gives 2, and depths under 8 give 0, which
  // loadTgaStream refuses.
  int pixelBytes() const { return depth / 8; }
  bool runLength() const { return imageType == 10 || imageType == 11; }
};

bool readTgaHeader(FILE* file, TgaHeader& header) {
  unsigned char bytes[kHeaderSize];
  if (!readExact(file, bytes, kHeaderSize))
    return false;
  header.idLength = bytes[0];
  header.imageType = bytes[2];
  // Sign extension makes a stored 0xFFFB read as -5, so such sizes fail isReadableImageSize rather
  // than reading as 65531.
  header.width = int16_t(readLE16(bytes + 12));
  header.height = int16_t(readLE16(bytes + 14));
  header.depth = bytes[16];
  header.descriptor = bytes[17];
  return true;
}

void fillInfo(const TgaHeader& header, ImgInfo& info) {
  info.width = header.width;
  info.height = header.height;
  info.bitsPerPixel = header.depth;
  // Channels are reported as stored bytes per pixel, so a 15-bit file reports one channel.
  info.channels = info.bytesPerPixel = header.pixelBytes();
}

// The packed 0xAARRGGBB value of one stored pixel.
uint32_t pixelValue(const unsigned char* p, int depth) {
  // Clearing the low three bits maps 15 to 8, read as grey, and leaves 16 to the default of 0.
  // Grey repeats its byte in all three channels (0x40 gives 0xFF404040); 24- and 32-bit pixels are
  // stored blue, green, red, then alpha.
  switch (depth & ~7) {
    case 8: return 0xFF000000u | uint32_t(p[0]) * 0x10101u;
    case 24: return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case 32: return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    default: return 0;
  }
}

// Walks the pixels in file order and places each by the descriptor's two orientation bits.
class PixelCursor {
 public:
  // With bit 0x20 the first file row is the top one and rows step down; without it the first file
  // row is the bottom one. Bit 0x10 mirrors each column. remaining_ is 64-bit so width * height
  // cannot overflow.
  PixelCursor(ImgBuffer& sink, const TgaHeader& header)
      : sink_(sink), width_(header.width), rightToLeft_(header.descriptor & 0x10),
        step_(header.descriptor & 0x20 ? 1 : -1), row_(step_ > 0 ? 0 : header.height - 1),
        remaining_(int64_t(header.width) * header.height) {}

  bool done() const { return remaining_ == 0; }

  // Callers stop at done(); a put past the last pixel would address a row outside the sink.
  void put(uint32_t value) {
    sink_.setPixelARGB(rightToLeft_ ? width_ - 1 - column_ : column_, row_, value);
    --remaining_;
    if (++column_ == width_) {
      column_ = 0;
      row_ += step_;
    }
  }

 private:
  ImgBuffer& sink_;
  int width_;
  bool rightToLeft_;
  int step_;
  int row_;
  int column_ = 0;
  int64_t remaining_;
};

// Makes exactly width * height puts, reading one whole row at a time; a short read returns at once
// and leaves the pixels placed so far in the sink.
int readUncompressed(FILE* file, const TgaHeader& header, PixelCursor& cursor) {
  const int pixelBytes = header.pixelBytes();
  std::vector<unsigned char> row(size_t(header.width) * pixelBytes);
  for (int y = 0; y < header.height; ++y) {
    if (!readExact(file, row.data(), row.size()))
      return KUtils::IMG_ERROR_READ;
    for (int x = 0; x < header.width; ++x)
      cursor.put(pixelValue(row.data() + x * pixelBytes, header.depth));
  }
  return 0;
}

// Packets may cross rows; a packet that claims more pixels than remain ends with the image.
int readRunLength(FILE* file, const TgaHeader& header, PixelCursor& cursor) {
  const int pixelBytes = header.pixelBytes();
  unsigned char pixels[kMaxPacketPixels * kMaxPixelBytes];
  while (!cursor.done()) {
    // A set high bit marks a run of one pixel repeated; otherwise count literal pixels follow.
    // Count runs from 1 to 128, so 0x83 is a run of 4.
    int packet = std::getc(file);
    if (packet == EOF)
      return KUtils::IMG_ERROR_READ;
    const int count = (packet & 0x7F) + 1;
    if (packet & 0x80) {
      if (!readExact(file, pixels, pixelBytes))
        return KUtils::IMG_ERROR_READ;
      const uint32_t value = pixelValue(pixels, header.depth);
      // Pixels the image has no room for are not placed, and for raw packets they are not read
      // either.
      for (int i = 0; i < count && !cursor.done(); ++i)
        cursor.put(value);
    } else {
      for (int i = 0; i < count && !cursor.done(); ++i) {
        if (!readExact(file, pixels, pixelBytes))
          return KUtils::IMG_ERROR_READ;
        cursor.put(pixelValue(pixels, header.depth));
      }
    }
  }
  return 0;
}

// Fewest bytes that can still describe the whole image, to refuse a truncated file before its
// storage is allocated.
int64_t minimumDataBytes(const TgaHeader& header) {
  const int64_t area = int64_t(header.width) * header.height;
  if (!header.runLength())
    return area * header.pixelBytes();
  // Each packet covers at most 128 pixels and takes at least its count byte plus one pixel: 200 x
  // 200 at 24 bits needs (40000 + 127) / 128 = 313 packets, 1252 bytes.
  return (area + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + header.pixelBytes());
}

}  // namespace

KUtils::ErrorChain loadTgaStream(FILE* file, ImgBuffer& sink, ImgInfo* info) {
  TgaHeader header;
  if (!readTgaHeader(file, header))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  if (header.idLength != 0 && std::fseek(file, header.idLength, SEEK_CUR) != 0)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  switch (header.imageType) {
    // Types 2 and 3 are raw, 10 and 11 run-length; any other type, colour-mapped ones included, is
    // refused.
    case 2: case 3: case 10: case 11: break;
    default: return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  }
  if (!KUtils::isReadableImageSize(header.width, header.height))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  // A pixel value is built from at most four bytes, and a pixel of no bytes holds nothing.
  if (header.pixelBytes() < 1 || header.pixelBytes() > kMaxPixelBytes)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_UNSUPPORTED);
  // Comes before allocateSink, so a 16000 x 16000 header followed by a few bytes allocates
  // nothing.
  if (bytesLeft(file) < minimumDataBytes(header))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);

  if (int code = allocateSink(sink, header.width, header.height))
    return KUtils::ErrorChain::make(code);

  PixelCursor cursor(sink, header);
  int code = header.runLength() ? readRunLength(file, header, cursor) : readUncompressed(file, header, cursor);
  if (code != 0)
    return KUtils::ErrorChain::make(code);
  // info is written only once every pixel has been read.
  if (info)
    fillInfo(header, *info);
  return KUtils::ErrorChain();
}

KUtils::ErrorChain LoadTgaFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  return readFileStream(path, [&](FILE* file) { return loadTgaStream(file, sink, info); });
}

// Only the header's length and size are checked, so image types and depths that loadTgaStream
// refuses still report their sizes.
KUtils::ErrorChain ReadTgaInfo(const char* path, ImgInfo& info) {
  return readFileStream(path, [&](FILE* file) {
    TgaHeader header;
    if (!readTgaHeader(file, header) || !KUtils::isReadableImageSize(header.width, header.height))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    fillInfo(header, info);
    return KUtils::ErrorChain();
  });
}
