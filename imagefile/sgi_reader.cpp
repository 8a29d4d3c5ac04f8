/*
 * Decodes SGI files into an ARGB sink, plane by plane. After the 512-byte header is read and
 * checked, either the run-length offset table is read or the file size is checked against the full
 * size of the verbatim planes. Each output row then reads one row from every plane and composes
 * them into pixels. Files store the bottom row first. The sink is allocated only after the first
 * row has decoded.
 */
#include "imagefile/sgi_reader.h"

#include <algorithm>
#include <vector>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/byte_order.h"
#include "imagefile/file_bytes.h"
#include "imagefile/reader_sink.h"

namespace {

constexpr int kHeaderSize = 512;
constexpr uint16_t kMagic = 474;

// 0 when the header describes an image this reader composes, else an image error code.
int checkHeader(const SgiHeader& header) {
  // Only 1 or 2 bytes per sample pass. For example, 3 bytes per channel gives a format error.
  if (header.magic != kMagic || (header.bytesPerChannel != 1 && header.bytesPerChannel != 2))
    return KUtils::IMG_ERROR_FORMAT;
  // Zero channels is a format error, not an unsupported one, and is caught before the
  // channel-count check.
  if (header.zsize == 0 || !KUtils::isReadableImageSize(header.xsize, header.ysize))
    return KUtils::IMG_ERROR_FORMAT;
  if (header.zsize != 1 && header.zsize != 3 && header.zsize != 4)
    return KUtils::IMG_ERROR_UNSUPPORTED;
  return 0;
}

void fillInfo(const SgiHeader& header, ImgInfo& info) {
  info = ImgInfo();
  // Unsigned, as stored: sizes above 32767 stay positive.
  info.width = header.xsize;
  info.height = header.ysize;
  // For example, 4 channels of 2 bytes give 4 × 2 × 8 = 64 bits per pixel.
  info.bitsPerPixel = header.zsize * header.bytesPerChannel * 8;
  info.channels = header.zsize;
}

// One sample of the stream: a byte, or a big-endian 16-bit word; -1 at the end of the file.
int readSample(FILE* file, int bytesPerChannel) {
  int high = std::getc(file);
  if (bytesPerChannel == 1 || high == EOF)
    return high;
  int low = std::getc(file);
  // For example, the bytes 0xAB 0xCD give 0xABCD. A file that ends between the two bytes also
  // gives EOF.
  return low == EOF ? EOF : high << 8 | low;
}

// Decodes one run-length row into xsize samples (most significant byte of each). Runs that would
// pass the row's end are refused rather than cut, as no writer produces them.
int readRunLengthRow(FILE* file, const SgiHeader& header, uint32_t offset, std::vector<int>& row) {
  if (std::fseek(file, offset, SEEK_SET) != 0)
    return KUtils::IMG_ERROR_READ;
  const int bpc = header.bytesPerChannel;
  // A 16-bit sample is cut down to its high byte, so 0x10FF becomes 0x10.
  const int sampleShift = bpc == 2 ? 8 : 0;
  // Samples after an early stop code stay 0. For example, 0x82 0x11 0x22 0x01 0x33 0x00 on a row
  // of 4 gives 11, 22, 33, 0.
  std::fill(row.begin(), row.end(), 0);
  size_t x = 0;
  while (x < row.size()) {
    int control = readSample(file, bpc);
    if (control == EOF)
      return KUtils::IMG_ERROR_READ;
    // Only the low 7 bits count. With 16-bit words, any bits above 0x80 are ignored.
    const size_t count = control & 0x7F;
    if (count == 0)
      break;
    if (count > row.size() - x)
      return KUtils::IMG_ERROR_FORMAT;
    // With the high bit set, count samples follow literally. Without it, one sample repeats count
    // times.
    if (control & 0x80) {
      for (size_t i = 0; i < count; ++i) {
        int sample = readSample(file, bpc);
        if (sample == EOF)
          return KUtils::IMG_ERROR_READ;
        row[x++] = sample >> sampleShift;
      }
    } else {
      int sample = readSample(file, bpc);
      if (sample == EOF)
        return KUtils::IMG_ERROR_READ;
      std::fill_n(row.begin() + x, count, sample >> sampleShift);
      x += count;
    }
  }
  return 0;
}

int readVerbatimRow(FILE* file, const SgiHeader& header, int64_t offset, std::vector<unsigned char>& bytes,
                    std::vector<int>& row) {
  // Every plane row is read at its own computed offset, so the stream's current position does not
  // matter.
  if (std::fseek(file, long(offset), SEEK_SET) != 0 || !readExact(file, bytes.data(), bytes.size()))
    return KUtils::IMG_ERROR_READ;
  for (size_t x = 0; x < row.size(); ++x)
    row[x] = bytes[x * header.bytesPerChannel];
  return 0;
}

uint32_t composePixel(const std::vector<std::vector<int>>& rows, size_t x) {
  switch (rows.size()) {
    // Grey is copied into all three colour bytes: 0xAB × 0x10101 = 0xABABAB. Alpha is set to
    // opaque.
    case 1: return 0xFF000000u | uint32_t(rows[0][x]) * 0x10101u;
    case 3: return 0xFF000000u | uint32_t(rows[0][x]) << 16 | uint32_t(rows[1][x]) << 8 | uint32_t(rows[2][x]);
    // Reached only with 4 planes, since the header check allows only 1, 3 or 4. The fourth plane
    // becomes alpha.
    default:
      return uint32_t(rows[3][x]) << 24 | uint32_t(rows[0][x]) << 16 | uint32_t(rows[1][x]) << 8 |
             uint32_t(rows[2][x]);
  }
}

// The offset table of a run-length file, checked against the file's size; the length table that
// follows it is not needed.
int readRowOffsets(FILE* file, const SgiHeader& header, int64_t fileSize, std::vector<uint32_t>& offsets) {
  // There is one offset per row of each plane, stored plane after plane. The table is read from
  // the stream position just after the header.
  const size_t count = size_t(header.ysize) * header.zsize;
  std::vector<unsigned char> table(count * 4);
  if (!readExact(file, table.data(), table.size()))
    return KUtils::IMG_ERROR_READ;
  offsets.resize(count);
  for (size_t i = 0; i < count; ++i) {
    offsets[i] = readBE32(table.data() + 4 * i);
    // Only the offset is checked against the file size. A row that starts inside the file but runs
    // past its end fails later, as a read error.
    if (offsets[i] >= fileSize)
      return KUtils::IMG_ERROR_FORMAT;
  }
  return 0;
}

}  // namespace

bool readSgiHeader(FILE* file, SgiHeader& header) {
  unsigned char bytes[kHeaderSize];
  if (!readExact(file, bytes, kHeaderSize))
    return false;
  header.magic = readBE16(bytes);
  header.storage = bytes[2];
  header.bytesPerChannel = bytes[3];
  header.dimension = readBE16(bytes + 4);
  // Sizes are read as unsigned 16-bit values, so they range up to 65535. Header bytes beyond the
  // first 12 are not used.
  header.xsize = readBE16(bytes + 6);
  header.ysize = readBE16(bytes + 8);
  header.zsize = readBE16(bytes + 10);
  return true;
}

KUtils::ErrorChain loadSgiStream(FILE* file, ImgBuffer& sink, ImgInfo* info) {
  // The size is taken before the header is read, so it counts from the file's first byte, the same
  // origin the row offsets use.
  const int64_t fileSize = bytesLeft(file);
  SgiHeader header;
  if (!readSgiHeader(file, header))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  if (int code = checkHeader(header))
    return KUtils::ErrorChain::make(code);
  if (info)
    fillInfo(header, *info);

  const bool runLength = header.storage == 1;
  const int64_t rowBytes = int64_t(header.xsize) * header.bytesPerChannel;
  std::vector<uint32_t> offsets;
  if (runLength) {
    if (int code = readRowOffsets(file, header, fileSize, offsets))
      return KUtils::ErrorChain::make(code);
  } else if (fileSize < kHeaderSize + rowBytes * header.ysize * header.zsize) {
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  }

  std::vector<std::vector<int>> rows(header.zsize, std::vector<int>(header.xsize));
  std::vector<unsigned char> rowBuffer(runLength ? 0 : size_t(rowBytes));
  // File row 0 is the bottom row, so it goes to sink row ysize − 1.
  for (int y = header.ysize - 1; y >= 0; --y) {
    const int fileRow = header.ysize - 1 - y;
    for (int c = 0; c < header.zsize; ++c) {
      // For example, in a 2 × 2 × 3 file of 1-byte samples, green's second file row has index 1 ×
      // 2 + 1 = 3 and starts at byte 512 + 3 × 2 = 518.
      const int64_t index = int64_t(c) * header.ysize + fileRow;
      int code = runLength ? readRunLengthRow(file, header, offsets[index], rows[c])
                           : readVerbatimRow(file, header, kHeaderSize + index * rowBytes, rowBuffer, rows[c]);
      if (code != 0)
        return KUtils::ErrorChain::make(code);
    }
    // Storage is made once the file is known to hold a row: one that holds none never costs any.
    if (fileRow == 0)
      if (int code = allocateSink(sink, header.xsize, header.ysize))
        return KUtils::ErrorChain::make(code);
    // This is reached only after the allocation at file row 0, since that is the loop's first
    // pass.
    for (size_t x = 0; x < header.xsize; ++x)
      sink.setPixelARGB(int(x), y, composePixel(rows, x));
  }
  return KUtils::ErrorChain();
}

KUtils::ErrorChain LoadSgiFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  // The file is opened and closed around the stream decoder. A failed open returns the open error
  // without decoding.
  return readFileStream(path, [&](FILE* file) { return loadSgiStream(file, sink, info); });
}

KUtils::ErrorChain ReadSgiInfo(const char* path, ImgInfo& info) {
  // Reads just the header, so the image data is never touched. An image that passes here can still
  // fail to load.
  return readFileStream(path, [&](FILE* file) {
    SgiHeader header;
    if (!readSgiHeader(file, header))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    if (int code = checkHeader(header))
      return KUtils::ErrorChain::make(code);
    fillInfo(header, info);
    return KUtils::ErrorChain();
  });
}
