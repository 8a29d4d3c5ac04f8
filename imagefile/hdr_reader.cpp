/*
 * Reads Radiance RGBE pictures into an ImgBuffer. readRgbeHeader walks the text header to its
 * blank line and parses the resolution line into the picture's size and an RgbeScanOrder;
 * readRgbePixels turns scanlines, flat or run-length coded in four channel planes, into floats.
 * loadHdrStream joins them: header, info, a check that the file still holds enough bytes for the
 * claimed size, sink allocation, then one scanline at a time placed by the scan order. The
 * low-level readers return -1 with a message on stderr and the loaders turn that into error codes.
 */
#include "imagefile/hdr_reader.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "bitmaps/pixels/image_limits.h"
#include "bitmaps/pixels/ref_counter.h"
#include "imagefile/file_bytes.h"
#include "imagefile/reader_sink.h"

namespace {

// Header lines longer than this keep only their beginning; the rest is consumed and dropped.
constexpr size_t kLineKeep = 1024;
// Scanlines narrower than 8 or wider than 0x7FFF are always flat; 0x7FFF is the largest width
// whose high byte keeps its top bit clear, which a run-length start requires.
constexpr int kMinRunLengthWidth = 8;
constexpr int kMaxRunLengthWidth = 0x7FFF;

int readError() {
  std::perror("RGBE read error");
  return -1;
}

int formatError(const char* what) {
  std::fprintf(stderr, "RGBE bad file format: %s\n", what);
  return -1;
}

// Reads one whole line, newline included, however long it is; false at the end of the file before
// any character.
bool readLine(FILE* file, std::string& line) {
  line.clear();
  int c;
  // Characters past kLineKeep are consumed but not kept, so a long line still ends at its own
  // newline and the next call starts on the next line; the newline itself is then not kept.
  while ((c = std::getc(file)) != EOF) {
    if (line.size() < kLineKeep)
      line.push_back(char(c));
    if (c == '\n')
      return true;
  }
  return !line.empty();
}

// 2^(e - 136) for every exponent byte, so that a pixel costs three multiplications.
struct ExponentScales {
  float scale[256];
  // The mantissa byte counts 256ths of 2^(e - 128): exponent 128 turns 128 into 0.5, exponent 136
  // leaves 255 as 255.
  ExponentScales() {
    for (int e = 0; e < 256; ++e)
      scale[e] = float(std::ldexp(1.0, e - 136));
  }
};

void rgbeToFloats(const unsigned char* rgbe, float* out) {
  static const ExponentScales scales;
  if (rgbe[3] == 0) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  const float f = scales.scale[rgbe[3]];
  out[0] = rgbe[0] * f;
  out[1] = rgbe[1] * f;
  out[2] = rgbe[2] * f;
}

// Converts count pixels of 4 bytes into floats, 3 or 4 per pixel.
void convertPixels(const unsigned char* rgbe, float*& out, int64_t count, bool withAlpha) {
  for (int64_t i = 0; i < count; ++i, rgbe += 4) {
    rgbeToFloats(rgbe, out);
    if (withAlpha)
      out[3] = 1.0f;
    // `out` moves forward through the reference, so the next call continues where this one
    // stopped.
    out += withAlpha ? 4 : 3;
  }
}

int readFlatPixels(FILE* file, float*& out, int64_t count, bool withAlpha) {
  constexpr int64_t kBatch = 4096;
  unsigned char bytes[kBatch * 4];
  while (count > 0) {
    const int64_t n = count < kBatch ? count : kBatch;
    if (!readExact(file, bytes, size_t(n) * 4))
      return readError();
    convertPixels(bytes, out, n, withAlpha);
    count -= n;
  }
  return 0;
}

// One channel plane of a run-length scanline: runs (first byte above 128) and literal groups.
int readPlane(FILE* file, unsigned char* plane, int width) {
  int x = 0;
  while (x < width) {
    const int first = std::getc(file);
    const int second = std::getc(file);
    if (second == EOF)
      return readError();
    // Run: a first byte of 129 to 255 repeats the second byte first - 128 times, so one run covers
    // at most 127 pixels; the bounds checks keep every write inside width bytes.
    if (first > 128) {
      const int count = first - 128;
      if (count > width - x)
        return formatError("bad scanline data");
      std::memset(plane + x, second, size_t(count));
      x += count;
    } else {
      // Literal: a first byte of 1 to 128 is the count, the second byte is the first value and
      // count - 1 more follow; for example 5, 1, 2, 3, 4, 5 fills five pixels.
      const int count = first;
      if (count == 0 || count > width - x)
        return formatError("bad scanline data");
      plane[x] = static_cast<unsigned char>(second);
      if (count > 1 && !readExact(file, plane + x + 1, size_t(count - 1)))
        return readError();
      x += count;
    }
  }
  return 0;
}

}  // namespace

int readRgbeHeader(FILE* file, int* width, int* height, RgbeHeaderInfo* header, RgbeScanOrder* order) {
  if (header)
    *header = RgbeHeaderInfo();
  std::string line;
  if (!readLine(file, line))
    return readError();
  // The "#?" line is consumed here only when there is a header to fill; otherwise the loop below
  // takes it as an ordinary line and ignores it.
  if (line.compare(0, 2, "#?") == 0 && header) {
    header->valid |= 1;
    size_t i = 0;
    for (; i + 1 < sizeof header->programType && 2 + i < line.size(); ++i) {
      const char c = line[2 + i];
      if (c == '\0' || std::isspace(static_cast<unsigned char>(c)))
        break;
      header->programType[i] = c;
    }
    header->programType[i] = '\0';
    if (!readLine(file, line))
      return readError();
  }
  for (;;) {
    // readLine succeeds only with at least one character, so line[0] exists; the first line
    // holding just a newline ends the header.
    if (line[0] == '\n')
      break;
    if (line[0] == '\0')
      return formatError("no FORMAT specifier found");
    float value;
    if (header && std::sscanf(line.c_str(), "GAMMA=%g", &value) == 1) {
      header->gamma = value;
      header->valid |= 2;
    } else if (header && std::sscanf(line.c_str(), "EXPOSURE=%g", &value) == 1) {
      header->exposure = value;
      header->valid |= 4;
    }
    if (!readLine(file, line))
      return readError();
  }
  if (!readLine(file, line))
    return readError();
  char sign1, sign2;
  int first, second;
  bool columns = false;
  // %c skips no whitespace, so the sign must be the line's first character; rows are tried first
  // ("-Y 2 +X 3"), then columns ("+X 3 -Y 2").
  if (std::sscanf(line.c_str(), "%cY %d %cX %d", &sign1, &first, &sign2, &second) != 4) {
    if (std::sscanf(line.c_str(), "%cX %d %cY %d", &sign1, &first, &sign2, &second) != 4)
      return formatError("missing image size specifier");
    columns = true;
  }
  auto isSign = [](char c) { return c == '+' || c == '-'; };
  if (!isSign(sign1) || !isSign(sign2))
    return formatError("missing image size specifier");
  // The first number counts the scanlines, the second their length.
  if (!KUtils::isReadableImageSize(second, first))
    return formatError("image size out of range");
  *width = columns ? first : second;
  *height = columns ? second : first;
  // Example: "+Y 2 -X 3" is rows with both reverse flags set, so the file's first scanline becomes
  // the bottom row and its first pixel lands at x = 2.
  if (order) {
    order->columns = columns;
    // Y grows upwards in the picture's own axes, so "-Y" is the usual top-to-bottom order.
    order->reverseScanlines = columns ? sign1 == '-' : sign1 == '+';
    order->reverseAlong = columns ? sign2 == '+' : sign2 == '-';
    order->scanlineLength = second;
    order->scanlineCount = first;
  }
  return 0;
}

int readRgbePixels(FILE* file, float* data, int scanlineWidth, int scanlineCount, bool withAlpha) {
  const int64_t totalPixels = int64_t(scanlineWidth) * scanlineCount;
  if (scanlineWidth < kMinRunLengthWidth || scanlineWidth > kMaxRunLengthWidth)
    return readFlatPixels(file, data, totalPixels, withAlpha);
  std::unique_ptr<unsigned char[]> planes;
  for (int line = 0; line < scanlineCount; ++line) {
    unsigned char start[4];
    if (!readExact(file, start, 4))
      return readError();
    if (start[0] != 2 || start[1] != 2 || (start[2] & 0x80) != 0) {
      // Not run-length encoded: this and every further pixel are flat.
      convertPixels(start, data, 1, withAlpha);
      // Pixels still owed: the total minus the scanlines done and the pixel just converted. With
      // width 10 and two scanlines, flat from the second: 20 - 10 - 1 = 9.
      return readFlatPixels(file, data, totalPixels - int64_t(line) * scanlineWidth - 1, withAlpha);
    }
    if ((start[2] << 8 | start[3]) != scanlineWidth)
      return formatError("wrong scanline width");
    if (!planes) {
      // Allocated on the first run-length scanline and reused; nothrow turns a failed allocation
      // into -1 instead of an exception.
      planes.reset(new (std::nothrow) unsigned char[size_t(scanlineWidth) * 4]);
      if (!planes) {
        std::fprintf(stderr, "RGBE error: %s\n", "unable to allocate buffer space");
        return -1;
      }
    }
    // Planes are red, green, blue and exponent, each width bytes long; the loop below interleaves
    // them back into 4-byte pixels.
    for (int channel = 0; channel < 4; ++channel)
      if (readPlane(file, planes.get() + channel * scanlineWidth, scanlineWidth) != 0)
        return -1;
    for (int x = 0; x < scanlineWidth; ++x) {
      const unsigned char rgbe[4] = {planes[x], planes[scanlineWidth + x], planes[2 * scanlineWidth + x],
                                     planes[3 * scanlineWidth + x]};
      convertPixels(rgbe, data, 1, withAlpha);
    }
  }
  return 0;
}

namespace {

void fillInfo(int width, int height, ImgInfo& info) {
  info.width = width;
  info.height = height;
  info.bitsPerPixel = 32;
  info.channels = 4;
  info.bytesPerPixel = 16;
}

// Fewest bytes that can hold the given scanlines: run-length planes of the longest runs, or flat
// pixels, whichever is smaller.
int64_t minimumPixelBytes(int width, int height) {
  const int64_t flat = int64_t(width) * 4;
  int64_t perLine = flat;
  if (width >= kMinRunLengthWidth && width <= kMaxRunLengthWidth) {
    // Four start bytes plus, for each plane, a 2-byte run per 127 pixels. Width 10 gives 4 + 8 =
    // 12 bytes against 40 flat; width 16000 gives 4 + 8 * 126 = 1012.
    const int64_t runLength = 4 + 4 * 2 * int64_t((width + 126) / 127);
    perLine = runLength < flat ? runLength : flat;
  }
  return perLine * height;
}

}  // namespace

KUtils::ErrorChain loadHdrStream(FILE* file, ImgBuffer& sink, ImgInfo* info) {
  int width = 0, height = 0;
  RgbeScanOrder order;
  if (readRgbeHeader(file, &width, &height, nullptr, &order) != 0)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  if (info)
    fillInfo(width, height, *info);
  const int length = order.scanlineLength, count = order.scanlineCount;
  // Refuses, before anything is allocated, a size the file cannot hold; a stream that cannot tell
  // its length gives -1, below any positive minimum.
  if (bytesLeft(file) < minimumPixelBytes(length, count))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);

  if (int code = allocateSink(sink, width, height))
    return KUtils::ErrorChain::make(code);
  KUtils::RefArray<float> scanline;
  if (!scanline.allocate(3 * length))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  for (int i = 0; i < count; ++i) {
    // One scanline per call, so a flat-coded scanline reads only its own remaining pixels and the
    // next call checks the following scanline's start again.
    if (readRgbePixels(file, scanline.data(), length, 1, false) != 0)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
    const int across = order.reverseScanlines ? count - 1 - i : i;
    const float* p = scanline.data();
    for (int j = 0; j < length; ++j, p += 3) {
      const int along = order.reverseAlong ? length - 1 - j : j;
      const KUtils::AColor colour(p[0], p[1], p[2], 1.0f);
      // For columns the scanline index is x and the position along it is y; with "-X 3 -Y 2",
      // scanline 0 goes to x = 2.
      if (order.columns)
        sink.setPixelRGBA(across, along, colour);
      else
        sink.setPixelRGBA(along, across, colour);
    }
  }
  return KUtils::ErrorChain();
}

KUtils::ErrorChain LoadHdrFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  return readFileStream(path, [&](FILE* file) { return loadHdrStream(file, sink, info); });
}

KUtils::ErrorChain ReadHdrInfo(const char* path, ImgInfo& info) {
  return readFileStream(path, [&](FILE* file) {
    int width = 0, height = 0;
    // A header failure gives IMG_ERROR_READ here but IMG_ERROR_FORMAT from loadHdrStream.
    if (readRgbeHeader(file, &width, &height, nullptr) != 0)
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
    fillInfo(width, height, info);
    return KUtils::ErrorChain();
  });
}
