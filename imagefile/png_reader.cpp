#include "imagefile/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <memory>
#include <new>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/file_bytes.h"
#include "imagefile/file_handle.h"
#include "imagefile/file_open.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/inflate_limits.h"
#include "imagefile/packed_row.h"

using KUtils::ErrorChain;

namespace {

// The read structure and its two information structures, released on every exit.
class PngReadStructs {
 public:
  PngReadStructs() = default;
  PngReadStructs(const PngReadStructs&) = delete;
  PngReadStructs& operator=(const PngReadStructs&) = delete;
  ~PngReadStructs() {
    if (png)
      png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
  }

  bool create() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png ? png_create_info_struct(png) : nullptr;
    endInfo = info ? png_create_info_struct(png) : nullptr;
    return endInfo != nullptr;
  }

  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
};

// The file as libpng reads it, with the bytes it still holds. No chunk is longer than the rest of the file:
// a chunk header that declares more is refused as it is read, before libpng allocates (and clears) a buffer
// of the declared length, which it would otherwise do after only a warning.
struct PngFileSource {
  std::FILE* file;
  int64_t bytesLeft;
};

void readFromSource(png_structp png, png_bytep data, png_size_t length) {
  PngFileSource* source = static_cast<PngFileSource*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, source->file) != length)
    png_error(png, "Read Error");
  source->bytesLeft -= static_cast<int64_t>(length);
  // A chunk header is its data's length and its type; the data and a 4-byte checksum follow.
  if (png_get_io_state(png) == (PNG_IO_READING | PNG_IO_CHUNK_HDR) &&
      int64_t(png_get_uint_32(data)) + 4 > source->bytesLeft)
    png_error(png, "chunk longer than the file");
}

// What the jump-guarded steps hand back. A libpng error leaves those steps by longjmp, so they keep
// only trivially destructible locals and write their results here.
struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colorType;
  int channels;
  png_size_t rowBytes;
  int passes;
};

void readLayout(png_structp png, png_infop info, PngHeader* header) {
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->bitDepth = png_get_bit_depth(png, info);
  header->colorType = png_get_color_type(png, info);
  header->channels = png_get_channels(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
}

bool readHeaderGuarded(png_structp png, png_infop info, PngFileSource* source, PngHeader* header) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, source, readFromSource);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, static_cast<png_uint_32>(KUtils::maxImageSide),
                      static_cast<png_uint_32>(KUtils::maxImageSide));
  png_read_info(png, info);
  readLayout(png, info, header);
  return true;
}

// The packing and expand transforms, as png_read_png applies them.
bool applyTransformsGuarded(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_packing(png);
  png_set_expand(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  readLayout(png, info, header);
  header->passes = passes;
  return true;
}

// Grey, RGB and RGB with alpha; every other colour type is refused (0).
int channelsOfColorType(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 0;
  }
}

// One PNG file being read: the file, the libpng structures and the header, all released on every exit.
struct PngFileRead {
  FileHandle file;
  PngFileSource source{};
  PngReadStructs structs;
  PngHeader header{};

  // Opens the file, checks its signature, sets libpng up and reads the header.
  ErrorChain start(const char* path) {
    file.reset(openFileWithRetry(path, "rb"));
    if (!file)
      return makeOpenError();
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
      return ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    if (!structs.create())
      return ErrorChain::make(KUtils::IMG_ERROR_INTERNAL);
    source = PngFileSource{file.get(), bytesLeft(file.get())};
    if (!readHeaderGuarded(structs.png, structs.info, &source, &header) ||
        !KUtils::isReadableImageSize(header.width, header.height))
      return ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    return ErrorChain();
  }
};

// Bytes of the image's samples as the file packs them, the rows' filter bytes aside.
uint64_t packedImageBytes(const PngHeader& header) {
  return uint64_t(header.width) * header.height * uint64_t(header.bitDepth * header.channels) / 8;
}

// True when the bytes the file still holds can unpack to the image's samples.
bool imageDataCanFill(int64_t bytesLeft, uint64_t imageBytes) {
  return bytesLeft >= 0 && uint64_t(bytesLeft) * maxInflateRatio + inflateSlack >= imageBytes;
}

float sample16(const png_byte* p) { return KUtils::shortUnit(uint32_t(p[0]) << 8 | p[1]); }

// Room for one row of the sink's pixels: packed for 8-bit files, float colours for 16-bit ones.
struct PngSinkRow {
  uint32_t* packed;
  KUtils::AColor* colors;
};

void packRow(const png_byte* row, int width, int channels, int bitDepth, int y, const PngSinkRow& out,
             ImgBuffer& sink) {
  if (bitDepth == 16) {
    for (int x = 0; x < width; ++x, row += 2 * channels) {
      const float r = sample16(row);
      out.colors[x] = channels == 1 ? KUtils::AColor(r, r, r, 1.0f)
                                    : KUtils::AColor(r, sample16(row + 2), sample16(row + 4),
                                                     channels == 4 ? sample16(row + 6) : 1.0f);
    }
    sink.setRowRGBA(0, y, width, out.colors);
    return;
  }
  if (uint32_t* storage = sink.packedRowStorage(y)) {
    sink.packedRowStored(0, y, width, packSampleRow(row, width, channels, storage));
    return;
  }
  packSampleRow(row, width, channels, out.packed);
  sink.setRowARGB(0, y, width, out.packed);
}

// Where the decoded rows go: `pixels` holds one row, or the whole image when it is interlaced.
struct PngRowsToSink {
  png_bytep pixels;
  std::size_t rowBytes;
  int width;
  int height;
  int channels;
  int bitDepth;
  int passes;
  PngSinkRow sinkRow;
  ImgBuffer* sink;
};

// A plain image goes to the sink row by row; an interlaced one needs every pass over the whole image
// before a row is complete. The sink's storage is made once the first complete row has been read: a file
// whose image data ends before that never gets any. Gives 0 or the image error code.
int readRowsGuarded(png_structp png, png_infop endInfo, const PngRowsToSink* job) {
  if (setjmp(png_jmpbuf(png)))
    return KUtils::IMG_ERROR_FORMAT;
  for (int pass = 0; pass < job->passes; ++pass) {
    for (int y = 0; y < job->height; ++y) {
      png_bytep row = job->passes > 1 ? job->pixels + static_cast<std::size_t>(y) * job->rowBytes : job->pixels;
      png_read_row(png, row, nullptr);
      if (pass < job->passes - 1)
        continue;
      if (y == 0 && (!job->sink->setSize(job->width, job->height) || !job->sink->allocate()))
        return KUtils::IMG_ERROR_MEMORY;
      packRow(row, job->width, job->channels, job->bitDepth, y, job->sinkRow, *job->sink);
    }
  }
  png_read_end(png, endInfo);
  return KUtils::IMG_ERROR_NONE;
}

void describe(const PngHeader& header, int channels, ImgInfo& info) {
  info.width = static_cast<int32_t>(header.width);
  info.height = static_cast<int32_t>(header.height);
  info.bitsPerPixel = header.bitDepth * header.channels;
  info.channels = channels;
  info.bytesPerPixel = header.bitDepth * channels / 8;
}

}  // namespace

ErrorChain ReadPngInfo(const char* path, ImgInfo& info) {
  PngFileRead read;
  ErrorChain failure = read.start(path);
  if (failure.isError())
    return failure;
  const int channels = channelsOfColorType(read.header.colorType);
  if (channels == 0)
    return ErrorChain::make(KUtils::IMG_ERROR_UNSUPPORTED);
  describe(read.header, channels, info);
  return ErrorChain();
}

ErrorChain LoadPngFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  PngFileRead read;
  ErrorChain failure = read.start(path);
  if (failure.isError())
    return failure;
  PngHeader& header = read.header;
  const uint64_t imageBytes = packedImageBytes(header);
  if (!applyTransformsGuarded(read.structs.png, read.structs.info, &header))
    return ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  const int channels = channelsOfColorType(header.colorType);
  if (channels == 0)
    return ErrorChain::make(KUtils::IMG_ERROR_UNSUPPORTED);
  // Storage for the whole image comes early: an interlaced image's buffer before any image data is read, the
  // sink's after the first row. All the image data lies in what the file still holds, and deflate unpacks at
  // most maxInflateRatio to 1: a file that cannot hold the image's samples is refused before either is made.
  if (!imageDataCanFill(read.source.bytesLeft, imageBytes))
    return ErrorChain::make(KUtils::IMG_ERROR_FORMAT);

  const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
  const std::size_t bufferRows = header.passes > 1 ? header.height : 1;
  std::unique_ptr<png_byte[]> pixels(new (std::nothrow) png_byte[header.rowBytes * bufferRows]);
  std::unique_ptr<uint32_t[]> packed;
  std::unique_ptr<KUtils::AColor[]> colors;
  if (header.bitDepth == 16)
    colors.reset(new (std::nothrow) KUtils::AColor[static_cast<std::size_t>(width)]);
  else
    packed.reset(new (std::nothrow) uint32_t[static_cast<std::size_t>(width)]);
  if (!pixels || (!packed && !colors))
    return ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  const PngRowsToSink job{pixels.get(), header.rowBytes, width, height, channels, header.bitDepth, header.passes,
                          PngSinkRow{packed.get(), colors.get()}, &sink};
  if (const int code = readRowsGuarded(read.structs.png, read.structs.endInfo, &job))
    return ErrorChain::make(code);
  if (info)
    describe(header, channels, *info);
  return ErrorChain();
}
