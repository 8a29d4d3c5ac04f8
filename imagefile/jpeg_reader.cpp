#include "imagefile/jpeg_reader.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/file_handle.h"
#include "imagefile/file_open.h"
#include "imagefile/packed_row.h"

using KUtils::ErrorChain;

namespace {

// The library's memory for one image stays below this; a hostile header cannot make it reserve more.
constexpr long maxJpegWorkingMemory = 512L << 20;

// Four-byte pixels whose bytes read as one 0xAARRGGBB value on this machine.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE packedPixelSpace = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE packedPixelSpace = JCS_EXT_ARGB;
#endif

// The standard error manager with its fatal-error routine replaced, followed by the jump buffer, so
// the routine finds the jump point from the decompressor alone.
struct JpegErrorRecord {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  int code;  // the image error code the jump reports
  void (*standardMessage)(j_common_ptr, int);
  bool fileEnded;  // the source has met the file's end and stands in an end-of-image marker for it
};

// Releases the decompressor and leaves the library call by longjmp; the library's message is dropped.
void jpegErrorExit(j_common_ptr common) {
  JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(common->err);
  jpeg_destroy(common);
  std::longjmp(record->jump, 1);
}

// Data that runs out before the image does is a read error, not a warning: the library would make up
// every missing row, millions of them for a hostile frame. A Huffman-coded scan that meets a marker before
// its last block warns at once (an arithmetic-coded one may by right: its coder leaves trailing zeros out).
// The file's end is another matter: the source stands in an end-of-image marker for it, and the warning
// comes while the last rows' bits are still in the decoder's hands, so a file lacking only its end marker
// is whole. Rows are missing only when a further warning follows: the library is then working on made-up
// data. Arithmetic-coded data would decode on through the made-up end without one, so there the file's end
// stays a read error. Other messages go their standard way.
void jpegMessage(j_common_ptr common, int level) {
  JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(common->err);
  if (level < 0) {
    const int message = common->err->msg_code;
    const bool arithmetic = reinterpret_cast<j_decompress_ptr>(common)->arith_code;
    if (record->fileEnded || message == JWRN_HIT_MARKER || (message == JWRN_JPEG_EOF && arithmetic)) {
      record->code = KUtils::IMG_ERROR_READ;
      jpegErrorExit(common);
    }
    if (message == JWRN_JPEG_EOF) {
      // Held back until the image is known whole; a fatal error from here on comes of the made-up end.
      record->fileEnded = true;
      record->code = KUtils::IMG_ERROR_READ;
      return;
    }
  }
  record->standardMessage(common, level);
}

// The held-back warning of a file that lacked only its end marker goes the standard way.
void passOnEndOfFileWarning(JpegErrorRecord& record, jpeg_decompress_struct& d) {
  if (!record.fileEnded)
    return;
  d.err->msg_code = JWRN_JPEG_EOF;
  record.standardMessage(reinterpret_cast<j_common_ptr>(&d), -1);
}

// The components that some scan gave their first coefficient (the whole block in a sequential file, the
// DC band in a progressive one). A file whose data ends before a component's first scan holds no row of
// it: the library would make the component up, silently. The library's progress hook sees every scan of
// a multi-scan file while the decompression start reads them.
struct ScanCoverage {
  jpeg_progress_mgr hook;  // first, so that the library's progress pointer finds the record
  unsigned components;  // one bit per component index
};

void recordScan(j_common_ptr common) {
  j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(common);
  ScanCoverage* coverage = reinterpret_cast<ScanCoverage*>(d->progress);
  const bool firstBand = !d->progressive_mode || d->Ss == 0;
  for (int i = 0; i < d->comps_in_scan; ++i) {
    const unsigned component = 1u << d->cur_comp_info[i]->component_index;
    // Higher bands refine a DC band that must come first: before it, the library would only warn and
    // make up the whole frame's blocks, a few bytes of band runs buying seconds and gigabytes of work.
    if (!firstBand && !(coverage->components & component))
      jpegErrorExit(common);
    if (firstBand)
      coverage->components |= component;
  }
}

bool everyComponentScanned(const jpeg_decompress_struct& d) {
  const ScanCoverage* coverage = reinterpret_cast<const ScanCoverage*>(d.progress);
  return coverage->components == (1u << d.num_components) - 1;
}

// One decompression. The jump-guarded steps keep only this trivially destructible state.
struct JpegSession {
  JpegErrorRecord error;
  ScanCoverage coverage;
  jpeg_decompress_struct decompressor;
  std::FILE* file;
  ImgBuffer* sink;
  int code;
  int components;
};

// Releases the decompressor on every path; a second release after jpegErrorExit's does nothing.
class DecompressorRelease {
 public:
  explicit DecompressorRelease(jpeg_decompress_struct& decompressor) : decompressor(decompressor) {}
  DecompressorRelease(const DecompressorRelease&) = delete;
  DecompressorRelease& operator=(const DecompressorRelease&) = delete;
  ~DecompressorRelease() { jpeg_destroy_decompress(&decompressor); }

 private:
  jpeg_decompress_struct& decompressor;
};

// One row of packed pixels from the image pool, released with the decompressor. The library streams
// rows that start on a 32-byte boundary around the cache, which is slower than storing them through
// it and would leave the row out of the cache for its range. This row starts off such a boundary: it
// stays in the cache for the copy into the sink, which takes the row's range on the way.
uint32_t* packedRowBuffer(jpeg_decompress_struct& d) {
  const std::size_t bytes = d.output_width * sizeof(uint32_t) + 64;
  uint8_t* memory = static_cast<uint8_t*>((*d.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE, bytes));
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(memory) + 31) & ~uintptr_t(31);
  return reinterpret_cast<uint32_t*>(aligned + sizeof(uint32_t));
}

void createDecompressor(JpegSession& s) {
  s.decompressor.err = jpeg_std_error(&s.error.manager);
  s.error.manager.error_exit = jpegErrorExit;
  s.error.standardMessage = s.error.manager.emit_message;
  s.error.manager.emit_message = jpegMessage;
  s.error.code = KUtils::IMG_ERROR_FORMAT;
  jpeg_create_decompress(&s.decompressor);
}

bool hasReadableSize(const jpeg_decompress_struct& d) {
  return KUtils::isReadableImageSize(d.image_width, d.image_height);
}

void readHeaderGuarded(JpegSession* s) {
  if (setjmp(s->error.jump)) {
    s->code = KUtils::IMG_ERROR_FORMAT;
    return;
  }
  jpeg_stdio_src(&s->decompressor, s->file);
  jpeg_read_header(&s->decompressor, TRUE);
  s->code = hasReadableSize(s->decompressor) ? KUtils::IMG_ERROR_NONE : KUtils::IMG_ERROR_FORMAT;
}

void decodeGuarded(JpegSession* s) {
  if (setjmp(s->error.jump)) {
    s->code = s->error.code;
    return;
  }
  jpeg_decompress_struct& d = s->decompressor;
  d.mem->max_memory_to_use = maxJpegWorkingMemory;
  jpeg_stdio_src(&d, s->file);
  jpeg_read_header(&d, TRUE);
  if (!hasReadableSize(d)) {
    s->code = KUtils::IMG_ERROR_FORMAT;
    return;
  }
  s->coverage.hook.progress_monitor = recordScan;
  d.progress = &s->coverage.hook;
  recordScan(reinterpret_cast<j_common_ptr>(&d));
  // Grey and colour images come from the library as four-byte pixels laid out as packed 0xAARRGGBB
  // values in memory, alpha opaque: the same bytes the sample packing would give, without the pass.
  const bool grey = d.out_color_space == JCS_GRAYSCALE;
  const bool packedOutput = grey || d.out_color_space == JCS_RGB;
  if (packedOutput)
    d.out_color_space = packedPixelSpace;
  // A progressive file is read whole here, before its first row: a short one gets no storage.
  jpeg_start_decompress(&d);
  // A progressive file whose data ends where a scan would begin is whole as far as anything can tell: the
  // standard lets a script leave refinements out. Only a component without its first scan has no rows at all.
  if (!everyComponentScanned(d)) {
    s->code = KUtils::IMG_ERROR_READ;
    return;
  }
  const int width = static_cast<int>(d.output_width);
  // Four-component files come as CMYK (the library turns YCCK into it), stored inverted as Adobe's
  // writers store them: they load as the opaque RGB picture they print.
  const bool cmyk = !packedOutput && d.output_components == 4;
  const int components = packedOutput ? (grey ? 1 : 3) : cmyk ? 3 : d.output_components;
  if (components != 1 && components != 3) {
    s->code = KUtils::IMG_ERROR_FORMAT;
    return;
  }
  auto packRow = [&](const uint8_t* samples, uint32_t* target) {
    return cmyk ? packInvertedCmykRow(samples, width, target) : packSampleRow(samples, width, components, target);
  };
  JSAMPARRAY row = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                          d.output_width * d.output_components, 1);
  uint32_t* packed = packedRowBuffer(d);
  JSAMPROW packedTarget = reinterpret_cast<JSAMPROW>(packed);
  JSAMPARRAY decoded = packedOutput ? &packedTarget : row;
  // The first row is decoded before the sink is allocated: a file without image data never has storage
  // made (and its pages touched) for it.
  jpeg_read_scanlines(&d, decoded, 1);
  if (!s->sink->setSize(width, static_cast<int>(d.output_height)) || !s->sink->allocate()) {
    s->code = KUtils::IMG_ERROR_MEMORY;
    return;
  }
  for (;;) {
    const int y = static_cast<int>(d.output_scanline) - 1;
    uint32_t* storage = s->sink->packedRowStorage(y);
    if (storage)
      s->sink->packedRowStored(0, y, width, packedOutput ? copyPackedRow(packed, width, storage) : packRow(row[0], storage));
    else {
      if (!packedOutput)
        packRow(row[0], packed);
      s->sink->setRowARGB(0, y, width, packed);
    }
    if (d.output_scanline >= d.output_height)
      break;
    jpeg_read_scanlines(&d, decoded, 1);
  }
  jpeg_finish_decompress(&d);
  passOnEndOfFileWarning(s->error, d);
  s->components = components;
  s->code = KUtils::IMG_ERROR_NONE;
}

}  // namespace

ErrorChain ReadJpegInfo(const char* path, ImgInfo& info) {
  FileHandle file(openFileWithRetry(path, "rb"));
  if (!file)
    return makeOpenError();
  JpegSession session{};
  session.file = file.get();
  createDecompressor(session);
  DecompressorRelease release(session.decompressor);
  readHeaderGuarded(&session);
  if (session.code != KUtils::IMG_ERROR_NONE)
    return ErrorChain::make(session.code);
  info.width = static_cast<int32_t>(session.decompressor.image_width);
  info.height = static_cast<int32_t>(session.decompressor.image_height);
  info.channels = 4;
  info.bitsPerPixel = 128;
  info.bytesPerPixel = 16;
  return ErrorChain();
}

ErrorChain LoadJpegFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  FileHandle file(openFileWithRetry(path, "rb"));
  if (!file)
    return makeOpenError();
  JpegSession session{};
  session.file = file.get();
  session.sink = &sink;
  createDecompressor(session);
  DecompressorRelease release(session.decompressor);
  decodeGuarded(&session);
  if (session.code != KUtils::IMG_ERROR_NONE)
    return ErrorChain::make(session.code);
  if (info) {
    info->width = static_cast<int32_t>(session.decompressor.image_width);
    info->height = static_cast<int32_t>(session.decompressor.image_height);
    info->channels = session.components;
    info->bitsPerPixel = 8 * session.components;
    info->bytesPerPixel = 4 * session.components;
  }
  return ErrorChain();
}
