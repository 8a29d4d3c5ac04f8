#include "imagefile/tiff_reader.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/file_open.h"
#include "imagefile/jpeg_frame_coding.h"
#include "imagefile/tiff_pixel_converter.h"
#include "imagefile/tiff_pixel_writer.h"
#include "runtime/critical_section.h"

namespace {

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The widest pixel the reader takes: 4 samples of 64 bits, 8 of 32, 16 of 16. Strips and tiles are
// sized by it, so a file's samples per pixel cannot make libtiff decode strips of any size.
constexpr int kMaxBitsPerPixel = 256;

struct FreeBytes {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// Strip, tile and raster buffers are filled by libtiff before they are read: no zero fill.
using ByteBuffer = std::unique_ptr<uint8_t[], FreeBytes>;

ByteBuffer allocateBytes(uint64_t size) { return ByteBuffer(static_cast<uint8_t*>(std::malloc(size))); }

// Both locks are function-local statics, so their first use from several threads makes each once.
KUtils::CriticalSection& messageLock() {
  static KUtils::CriticalSection lock(KUtils::CriticalSection::init);
  return lock;
}

KUtils::CriticalSection& colourMapLock() {
  static KUtils::CriticalSection lock(KUtils::CriticalSection::init);
  return lock;
}

// Holds a critical section entered with a plain, blocking enter for the life of a scope.
class EnterGuard {
 public:
  explicit EnterGuard(KUtils::CriticalSection& section) : section(section) { section.enter(); }
  EnterGuard(const EnterGuard&) = delete;
  EnterGuard& operator=(const EnterGuard&) = delete;
  ~EnterGuard() { section.leave(); }

 private:
  KUtils::CriticalSection& section;
};

bool messagesSilenced = false;  // guarded by messageLock()

KUtils::ErrorChain tiffError(int code) { return KUtils::ErrorChain::make(code); }

// libjpeg's own text of one of its messages, as libtiff's JPEG codec relays it.
const char* jpegMessageText(int code) {
  static const char* const* const table = [] {
    jpeg_error_mgr manager;
    return jpeg_std_error(&manager)->jpeg_message_table;
  }();
  return table[code];
}

// Whether a decoder's warning says that its strip or tile ran out of data. Such a decoder only warns
// and makes up the rest: libjpeg (relayed by the JPEG codec) when the data ends or meets a marker
// early, the fax decoders at a premature end, the ThunderScan decoder when a row is short.
bool meansDataRanOut(const char* message) {
  static const char* const prefixes[] = {"Premature EOF", "Not enough data"};
  if (std::strcmp(message, jpegMessageText(JWRN_JPEG_EOF)) == 0 || std::strcmp(message, jpegMessageText(JWRN_HIT_MARKER)) == 0)
    return true;
  for (const char* prefix : prefixes)
    if (std::strncmp(message, prefix, std::strlen(prefix)) == 0)
      return true;
  return false;
}

int noteWarning(TIFF*, void* report, const char*, const char* format, va_list arguments) {
  char message[JMSG_LENGTH_MAX];  // room for every message compared
  std::vsnprintf(message, sizeof message, format, arguments);
  if (meansDataRanOut(message))
    static_cast<TiffDecodeReport*>(report)->dataRanOut = true;
  return 1;  // handled: libtiff prints nothing
}

struct OpenOptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Opens through libtiff, with the file's warnings going to the report when one is given.
TIFF* openTiff(const char* path, const char* mode, TiffDecodeReport* report) {
  if (!report)
    return TIFFOpen(path, mode);
  const std::unique_ptr<TIFFOpenOptions, OpenOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options)
    return nullptr;
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), noteWarning, report);
  return TIFFOpenExt(path, mode, options.get());
}

// The tags the reader uses, with the reader's own defaults for absent ones.
struct TiffLayout {
  uint32_t width = 0, height = 0;
  uint16_t bitsPerSample = 8;
  uint16_t samplesPerPixel = 4;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  uint16_t planarConfig = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t photometric = 0;
  bool hasPhotometric = false;
  bool tiled = false;
};

uint16_t readSampleFormat(TIFF* tif) {
  uint16_t format = SAMPLEFORMAT_UINT;
  TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &format);
  return format == SAMPLEFORMAT_VOID ? SAMPLEFORMAT_UINT : format;
}

// Size and sample layout; the sample width is checked here because every later step divides by it
// or reads samples of it.
int readLayoutHeader(TIFF* tif, TiffLayout& layout) {
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout.height))
    return KUtils::IMG_ERROR_FORMAT;
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &layout.orientation);
  layout.sampleFormat = readSampleFormat(tif);
  if (!KUtils::isReadableImageSize(layout.width, layout.height))
    return KUtils::IMG_ERROR_FORMAT;
  const bool doubles = layout.bitsPerSample == 64 && layout.sampleFormat == SAMPLEFORMAT_IEEEFP;
  if (layout.bitsPerSample == 0 || (layout.bitsPerSample > 32 && !doubles) || layout.samplesPerPixel == 0 ||
      layout.bitsPerSample * layout.samplesPerPixel > kMaxBitsPerPixel)
    return KUtils::IMG_ERROR_FORMAT;
  return KUtils::IMG_ERROR_NONE;
}

// The picture's size: orientations 5 to 8 store it transposed.
int pictureWidth(const TiffLayout& layout) {
  return static_cast<int>(tiffTransposes(layout.orientation) ? layout.height : layout.width);
}
int pictureHeight(const TiffLayout& layout) {
  return static_cast<int>(tiffTransposes(layout.orientation) ? layout.width : layout.height);
}

void describe(const TiffLayout& layout, ImgInfo& info) {
  info.width = pictureWidth(layout);
  info.height = pictureHeight(layout);
  info.bitsPerPixel = layout.bitsPerSample * layout.samplesPerPixel;
  info.channels = layout.samplesPerPixel;
  info.bytesPerPixel = layout.bitsPerSample * layout.samplesPerPixel / 8;
}

void readLayoutRest(TIFF* tif, TiffLayout& layout) {
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &layout.planarConfig);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &layout.compression);
  layout.hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout.photometric) != 0;
  layout.tiled = TIFFIsTiled(tif) != 0;
}

// Whether the reader converts the file itself; everything else goes through libtiff's RGBA decoder.
bool convertible(const TiffLayout& layout, int bits) {
  const uint16_t spp = layout.samplesPerPixel;
  if (spp < 1 || spp > 4)
    return false;
  if (!layout.hasPhotometric)
    return false;
  switch (layout.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      break;  // a second sample is alpha
    case PHOTOMETRIC_PALETTE:
      if (bits > 16 || spp == 2)  // no colour map of more than 2^16 entries
        return false;
      break;
    case PHOTOMETRIC_RGB:
      if (spp < 3)  // red, green and blue must all be there
        return false;
      break;
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
      if (spp == 2)
        return false;
      if (layout.compression != COMPRESSION_SGILOG && layout.compression != COMPRESSION_SGILOG24)
        return false;
      break;
    default:
      return false;
  }
  if (layout.planarConfig == PLANARCONFIG_SEPARATE && layout.photometric != PHOTOMETRIC_RGB)
    return false;
  if (layout.sampleFormat == SAMPLEFORMAT_UINT || layout.sampleFormat == SAMPLEFORMAT_INT)
    return true;
  return layout.sampleFormat == SAMPLEFORMAT_IEEEFP && (bits == 32 || bits == 64);
}

TiffSampleFormat sampleFormat(uint16_t tag) {
  switch (tag) {
    case SAMPLEFORMAT_INT: return TiffSampleFormat::Signed;
    case SAMPLEFORMAT_IEEEFP: return TiffSampleFormat::Float;
    default: return TiffSampleFormat::Unsigned;
  }
}

TiffPixelKind pixelKind(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_PALETTE: return TiffPixelKind::Palette;
    case PHOTOMETRIC_MINISWHITE: return TiffPixelKind::MinIsWhiteGrey;
    case PHOTOMETRIC_MINISBLACK: return TiffPixelKind::Grey;
    case PHOTOMETRIC_LOGL: return TiffPixelKind::LogL;
    case PHOTOMETRIC_LOGLUV: return TiffPixelKind::LogLuv;
    default: return TiffPixelKind::Rgb;
  }
}

// A tiled file's tile size: code 2 when it is missing or zero, 3 beyond the image limits.
int readTileSize(TIFF* tif, uint32_t& tileWidth, uint32_t& tileHeight) {
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight) ||
      tileWidth == 0 || tileHeight == 0)
    return KUtils::IMG_ERROR_READ;
  return KUtils::isReadableImageSize(tileWidth, tileHeight) ? KUtils::IMG_ERROR_NONE : KUtils::IMG_ERROR_FORMAT;
}

// The fax codings, which code an image row by row.
bool faxCoded(uint16_t compression) {
  return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
         compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// Whether the JPEG data is arithmetic-coded, as the frame header at the start of the first strip or tile
// says. The header follows the image start within a few tables; a start that does not reach it counts as
// Huffman-coded.
bool arithmeticCodedJpeg(TIFF* tif, const TiffLayout& layout) {
  uint8_t start[4096];
  const tmsize_t n = layout.tiled ? TIFFReadRawTile(tif, 0, start, sizeof start) : TIFFReadRawStrip(tif, 0, start, sizeof start);
  return n > 0 && jpegFrameCoding(start, static_cast<std::size_t>(n)) == JpegFrameCoding::Arithmetic;
}

// Whether the file holds data for every strip or tile the image needs: bytes for each, and for uncompressed
// data at least what its rows take. Checked before anything is allocated for the image, so a small file
// cannot make the reader allocate and fill an image it has no data for. Data in a compression libtiff has
// no decoder for is no data: the RGBA decoder would fill its whole raster before finding that out.
int checkStoredData(TIFF* tif, const TiffLayout& layout) {
  if (!TIFFIsCODECConfigured(layout.compression))
    return KUtils::IMG_ERROR_FORMAT;
  const uint64_t planes = layout.planarConfig == PLANARCONFIG_SEPARATE ? layout.samplesPerPixel : 1;
  const bool uncompressed = layout.compression == COMPRESSION_NONE;
  uint64_t perPlane = 0;
  std::function<uint64_t(uint64_t)> needed;  // the uncompressed bytes of strip or tile i of a plane
  if (layout.tiled) {
    uint32_t tileWidth = 0, tileHeight = 0;
    if (const int code = readTileSize(tif, tileWidth, tileHeight))
      return code;
    perPlane = (uint64_t{layout.width} + tileWidth - 1) / tileWidth * ((uint64_t{layout.height} + tileHeight - 1) / tileHeight);
    const uint64_t tileBytes = TIFFTileSize64(tif);
    needed = [tileBytes](uint64_t) { return tileBytes; };
  } else {
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const uint64_t rows = rowsPerStrip == 0 || rowsPerStrip > layout.height ? layout.height : rowsPerStrip;
    perPlane = (layout.height + rows - 1) / rows;
    needed = [tif, rows, &layout](uint64_t i) {
      const uint64_t first = i * rows;
      return TIFFVStripSize64(tif, static_cast<uint32_t>(std::min<uint64_t>(rows, layout.height - first)));
    };
  }
  const uint64_t stored = layout.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  if (stored < perPlane * planes)
    return KUtils::IMG_ERROR_READ;
  // libtiff makes up byte counts it finds bogus (and splits a single strip into many): only the bytes
  // that lie in the file count.
  const uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
  uint64_t storedBytes = 0;
  for (uint64_t plane = 0; plane < planes; ++plane)
    for (uint64_t i = 0; i < perPlane; ++i) {
      const uint32_t strile = static_cast<uint32_t>(plane * perPlane + i);
      const uint64_t offset = TIFFGetStrileOffset(tif, strile);
      const uint64_t inFile = offset < fileSize ? std::min(TIFFGetStrileByteCount(tif, strile), fileSize - offset) : 0;
      if (inFile == 0 || (uncompressed && inFile < needed(i)))
        return KUtils::IMG_ERROR_READ;
      storedBytes += inFile;
    }
  // Huffman-coded JPEG data gives every 8 x 8 block of its full-size component at least one bit. Data too
  // short for that runs out early, and libjpeg would spend seconds making up the image before the run-out
  // is seen. Arithmetic coding goes below a bit per block by right: a flat picture takes a few bytes.
  const uint64_t blocks = (uint64_t{layout.width} + 7) / 8 * ((uint64_t{layout.height} + 7) / 8);
  if (layout.compression == COMPRESSION_JPEG && storedBytes < blocks / 8 && !arithmeticCodedJpeg(tif, layout))
    return KUtils::IMG_ERROR_READ;
  // Fax coding gives every row at least one bit (a row repeating the one above is a single code). Data too
  // short for that runs out early, and libtiff's RGBA decoder would fill its whole raster before it is seen.
  if (faxCoded(layout.compression) && storedBytes < uint64_t{layout.height} / 8)
    return KUtils::IMG_ERROR_READ;
  return KUtils::IMG_ERROR_NONE;
}

// Colour maps are read one at a time across the process.
bool readPalette(TIFF* tif, int bits, std::vector<KUtils::Color>& palette) {
  const EnterGuard guard(colourMapLock());
  // libtiff sized the map by its own sample width, which differs from ours when the tag is absent.
  uint16_t mapBits = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &mapBits);
  if (mapBits != bits)
    return false;
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
    return false;
  const size_t entries = size_t{1} << bits;
  palette.resize(entries);
  for (size_t i = 0; i < entries; ++i)
    palette[i] = KUtils::Color(red[i] / 65535.0f, green[i] / 65535.0f, blue[i] / 65535.0f);
  return true;
}

// Data row r of `count` pixels, the first `kept` of them placed: straight into the sink's packed
// storage where the samples allow, else converted to colours first.
void convertRow(const TiffPixelConverter& converter, TiffSampleReader* readers, TiffPixelWriter& writer, int r,
                int count, int kept, KUtils::AColor* colours) {
  uint32_t* target = writer.packedRowTarget(r);
  KUtils::AColor lowest, highest;
  if (target && converter.packByteRow(readers[0], count, kept, target, lowest, highest)) {
    writer.packedRowStored(r, kept, lowest, highest);
    return;
  }
  converter.convertRow(readers, count, kept, colours);
  writer.writeRow(r, colours, kept);
}

int convertTiles(TIFF* tif, const TiffLayout& layout, const TiffDecodeReport& report, const TiffPixelConverter& converter,
                 TiffPixelWriter& writer) {
  uint32_t tileWidth = 0, tileHeight = 0;
  if (const int code = readTileSize(tif, tileWidth, tileHeight))
    return code;
  const tmsize_t tileSize = TIFFTileSize(tif);
  if (tileSize <= 0)
    return KUtils::IMG_ERROR_READ;
  const bool separate = layout.planarConfig == PLANARCONFIG_SEPARATE;
  const int planes = separate ? layout.samplesPerPixel : 1;
  ByteBuffer buffer = allocateBytes(static_cast<uint64_t>(tileSize) * planes);
  if (!buffer)
    return KUtils::IMG_ERROR_MEMORY;
  TiffSampleReader readers[4];
  std::vector<KUtils::AColor> colours(tileWidth);
  for (uint32_t y = 0; y < layout.height; y += tileHeight) {
    for (uint32_t x = 0; x < layout.width; x += tileWidth) {
      writer.setTile(static_cast<int>(x), static_cast<int>(y), static_cast<int>(tileWidth), static_cast<int>(tileHeight));
      for (int s = 0; s < planes; ++s) {
        uint8_t* part = buffer.get() + static_cast<size_t>(tileSize) * s;
        if (TIFFReadTile(tif, part, x, y, 0, static_cast<uint16_t>(s)) < 0 || report.dataRanOut)
          return KUtils::IMG_ERROR_READ;
        readers[s].attach(part, static_cast<size_t>(tileSize));
      }
      // A tile row always holds a whole tile width, also at the image's right edge.
      for (int r = 0; r < writer.tileClipHeight(); ++r) {
        convertRow(converter, readers, writer, r, static_cast<int>(tileWidth), writer.tileClipWidth(), colours.data());
        for (int s = 0; s < planes; ++s)
          readers[s].nextRow();
      }
    }
  }
  return KUtils::IMG_ERROR_NONE;
}

int convertStrips(TIFF* tif, const TiffLayout& layout, int bits, const TiffDecodeReport& report,
                  const TiffPixelConverter& converter, TiffPixelWriter& writer) {
  uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (rowsPerStrip == 0)
    return KUtils::IMG_ERROR_FORMAT;
  const tmsize_t stripSize = TIFFStripSize(tif);
  if (stripSize <= 0)
    return KUtils::IMG_ERROR_READ;
  const bool separate = layout.planarConfig == PLANARCONFIG_SEPARATE;
  const int planes = separate ? layout.samplesPerPixel : 1;
  const uint64_t samplesPerRow = separate ? 1 : layout.samplesPerPixel;
  const uint64_t rowBytes = (samplesPerRow * bits * layout.width + 7) / 8;
  ByteBuffer buffer = allocateBytes(static_cast<uint64_t>(stripSize) * planes);
  if (!buffer)
    return KUtils::IMG_ERROR_MEMORY;
  TiffSampleReader readers[4];
  std::vector<KUtils::AColor> colours(layout.width);
  for (uint32_t row = 0; row < layout.height; ++row) {
    if (row % rowsPerStrip != 0) {
      for (int s = 0; s < planes; ++s)
        readers[s].nextRow();
    } else {
      tmsize_t firstPlaneBytes = 0;
      for (int s = 0; s < planes; ++s) {
        uint8_t* part = buffer.get() + static_cast<size_t>(stripSize) * s;
        const tmsize_t n = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, static_cast<uint16_t>(s)), part, stripSize);
        if (n < 0 || (s > 0 && n != firstPlaneBytes) || report.dataRanOut)
          return KUtils::IMG_ERROR_READ;
        firstPlaneBytes = n;
        const uint64_t rows = rowsPerStrip < layout.height - row ? rowsPerStrip : layout.height - row;
        if (rowsPerStrip < 65536 && static_cast<uint64_t>(n) < rows * rowBytes)
          return KUtils::IMG_ERROR_READ;
        readers[s].attach(part, static_cast<size_t>(n));
      }
    }
    writer.setRow(static_cast<int>(row));
    const int width = static_cast<int>(layout.width);
    convertRow(converter, readers, writer, 0, width, width, colours.data());
  }
  return KUtils::IMG_ERROR_NONE;
}

// Converts the file's samples into the sink; a failure frees the sink's storage.
int convertPixels(TIFF* tif, const TiffLayout& layout, const TiffDecodeReport& report, ImgBuffer& sink) {
  const int bits = layout.bitsPerSample;
  if (layout.photometric == PHOTOMETRIC_LOGL || layout.photometric == PHOTOMETRIC_LOGLUV)
    TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  if (const int code = checkStoredData(tif, layout))
    return code;
  std::vector<KUtils::Color> palette;
  if (layout.photometric == PHOTOMETRIC_PALETTE && !readPalette(tif, bits, palette))
    return KUtils::IMG_ERROR_READ;
  if (!sink.setSize(pictureWidth(layout), pictureHeight(layout)))
    return KUtils::IMG_ERROR_FORMAT;
  if (!sink.allocate())
    return KUtils::IMG_ERROR_MEMORY;
  const TiffPixelConverter converter(pixelKind(layout.photometric), bits, layout.samplesPerPixel,
                                     sampleFormat(layout.sampleFormat),
                                     layout.planarConfig == PLANARCONFIG_SEPARATE, std::move(palette));
  TiffPixelWriter writer(sink, static_cast<int>(layout.width), static_cast<int>(layout.height), layout.orientation);
  const int code = layout.tiled ? convertTiles(tif, layout, report, converter, writer)
                                : convertStrips(tif, layout, bits, report, converter, writer);
  if (code != KUtils::IMG_ERROR_NONE)
    sink.freeData();
  return code;
}

// libtiff's own RGBA decoder, for every layout the reader does not convert itself. The raster is asked
// for in the file's own orientation, so it holds the data rows in file order, top first; they are
// placed as the converted ones are.
int convertThroughRgba(TIFF* tif, const TiffLayout& layout, const TiffDecodeReport& report, ImgBuffer& sink) {
  if (const int code = checkStoredData(tif, layout))
    return code;
  const uint64_t pixels = static_cast<uint64_t>(layout.width) * layout.height;
  ByteBuffer raster = allocateBytes(pixels * sizeof(uint32_t));
  if (!raster)
    return KUtils::IMG_ERROR_MEMORY;
  uint32_t* values = reinterpret_cast<uint32_t*>(raster.get());
  const int orientation = layout.orientation >= 1 && layout.orientation <= 8 ? layout.orientation : ORIENTATION_TOPLEFT;
  // Stop at the first error: a damaged file is refused, not decoded on through made-up data.
  if (!TIFFReadRGBAImageOriented(tif, layout.width, layout.height, values, orientation, 1))
    return KUtils::IMG_ERROR_UNSUPPORTED;
  if (report.dataRanOut)
    return KUtils::IMG_ERROR_READ;
  if (!sink.setSize(pictureWidth(layout), pictureHeight(layout)))
    return KUtils::IMG_ERROR_FORMAT;
  if (!sink.allocate())
    return KUtils::IMG_ERROR_MEMORY;
  // Grey with alpha and four samples carry alpha; libtiff gives every other raster an opaque one.
  const bool hasAlpha = layout.samplesPerPixel == 2 || layout.samplesPerPixel == 4;
  const int width = static_cast<int>(layout.width);
  TiffPixelWriter writer(sink, width, static_cast<int>(layout.height), layout.orientation);
  std::vector<KUtils::AColor> colours(layout.width);
  for (uint32_t r = 0; r < layout.height; ++r) {
    const uint32_t* rasterRow = values + static_cast<size_t>(r) * layout.width;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = rasterRow[x];
      const float alpha = hasAlpha ? TIFFGetA(v) / 255.0f : 1.0f;
      colours[static_cast<size_t>(x)] = KUtils::AColor(TIFFGetR(v) / 255.0f, TIFFGetG(v) / 255.0f, TIFFGetB(v) / 255.0f, alpha);
    }
    writer.setRow(static_cast<int>(r));
    writer.writeRow(0, colours.data(), width);
  }
  return KUtils::IMG_ERROR_NONE;
}

}  // namespace

void silenceTiffMessages() {
  const EnterGuard guard(messageLock());
  if (messagesSilenced)
    return;
  TIFFSetErrorHandler(nullptr);
  TIFFSetErrorHandlerExt(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFFSetWarningHandlerExt(nullptr);
  messagesSilenced = true;
}

TIFF* openTiffWithRetry(const char* path, const char* mode, KUtils::ErrorChain* failure, TiffDecodeReport* report) {
  // TIFFOpen leaves EINVAL in errno when the file opens but is no TIFF, which the retry rule would take for a busy
  // file and wait on for up to fifty seconds: the retry waits for the file to open, then libtiff opens it once.
  std::FILE* file = openFileWithRetry(path, "rb");
  if (!file) {
    if (failure)
      *failure = makeOpenError();
    return nullptr;
  }
  std::fclose(file);
  TIFF* tif = openTiff(path, mode, report);
  if (!tif && failure)
    *failure = makeOpenError();
  return tif;
}

KUtils::ErrorChain readTiffDescription(TIFF* tif, ImgInfo* info) {
  TiffLayout layout;
  const int code = readLayoutHeader(tif, layout);
  if (code != KUtils::IMG_ERROR_NONE)
    return tiffError(code);
  if (info)
    describe(layout, *info);
  return {};
}

KUtils::ErrorChain ReadTiffInfo(const char* path, ImgInfo& info) {
  silenceTiffMessages();
  KUtils::ErrorChain failure;
  TiffHandle tif(openTiffWithRetry(path, "r", &failure));
  if (!tif)
    return failure;
  return readTiffDescription(tif.get(), &info);
}

KUtils::ErrorChain LoadTiffFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  silenceTiffMessages();
  KUtils::ErrorChain failure;
  TiffDecodeReport report;
  TiffHandle tif(openTiffWithRetry(path, "r", &failure, &report));
  if (!tif)
    return failure;
  TiffLayout layout;
  const int headerCode = readLayoutHeader(tif.get(), layout);
  if (headerCode != KUtils::IMG_ERROR_NONE)
    return tiffError(headerCode);
  if (info)
    describe(layout, *info);
  readLayoutRest(tif.get(), layout);
  const int bits = layout.bitsPerSample;
  const int code = convertible(layout, bits) ? convertPixels(tif.get(), layout, report, sink)
                                             : convertThroughRgba(tif.get(), layout, report, sink);
  return tiffError(code);
}
