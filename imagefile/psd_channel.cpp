#include "imagefile/psd_channel.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "imagefile/byte_order.h"
#include "imagefile/inflate_limits.h"
#include "imagefile/psd_blend.h"
#include "imagefile/psd_header.h"
#include "imagefile/psd_pack_bits.h"
#include "imagefile/psd_stream.h"

namespace {

void decodeRaw(PsdChannel& channel, PsdStream& file, uint64_t expected) {
  uint64_t count = std::min<uint64_t>(channel.size, expected);
  count = std::min(count, file.remaining());
  channel.data.resize(std::size_t(count));
  if (!file.read(channel.data.data(), channel.data.size()))
    channel.release();
}

void decodePackBits(PsdChannel& channel, PsdStream& file, uint64_t rowBytes) {
  uint64_t rows = uint64_t(channel.rect.height());
  if (rows * 2 > channel.size || rows * 2 > file.remaining())
    return;  // the row table itself is short: no data
  std::vector<uint8_t> table(std::size_t(rows * 2));
  if (!file.read(table.data(), table.size()))
    return;
  // Room for every row at once, when the packed bytes can fill it at all.
  if (rows * rowBytes <= uint64_t(channel.size) * 128)
    channel.data.reserve(std::size_t(rows * rowBytes));
  std::vector<uint8_t> packed;
  for (uint64_t row = 0; row < rows; ++row) {
    std::size_t count = readBE16(&table[std::size_t(row * 2)]);
    packed.resize(count);
    if (!file.read(packed.data(), count))
      return;
    // Each row must come out whole; a row that does not ends the decoding, so that the data only grows as far as
    // the file's own bytes can carry it.
    std::size_t start = channel.data.size();
    channel.data.resize(start + std::size_t(rowBytes));
    if (unpackBits(packed.data(), count, channel.data.data() + start, std::size_t(rowBytes)) < rowBytes) {
      channel.data.resize(start);
      return;
    }
  }
}

// Undoes the horizontal prediction row by row: each sample plus the previous sample of its row.
void undoPrediction(std::vector<uint8_t>& data, uint64_t width, int depth) {
  if (width == 0)
    return;
  if (depth == 8) {
    for (std::size_t rowStart = 0; rowStart < data.size(); rowStart += std::size_t(width))
      for (std::size_t i = rowStart + 1; i < rowStart + width; ++i)
        data[i] = uint8_t(data[i] + data[i - 1]);
  } else if (depth == 16) {
    std::size_t rowBytes = std::size_t(width * 2);
    for (std::size_t rowStart = 0; rowStart < data.size(); rowStart += rowBytes)
      for (std::size_t i = rowStart + 2; i < rowStart + rowBytes; i += 2) {
        unsigned low = unsigned(data[i + 1]) + data[i - 1];
        data[i + 1] = uint8_t(low);
        data[i] = uint8_t(data[i] + data[i - 2] + (low >> 8));
      }
  }
}

void decodeZip(PsdChannel& channel, PsdStream& file, uint64_t expected, int depth) {
  // A stream that would have to expand further is corrupt, and allocating for it would let a tiny file ask for
  // gigabytes.
  if (expected > uint64_t(channel.size) * maxInflateRatio + inflateSlack || channel.size > file.remaining())
    return;
  std::vector<uint8_t> packed(channel.size);
  if (!file.read(packed.data(), packed.size()))
    return;
  channel.data.assign(std::size_t(expected), 0);

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return;
  stream.next_in = packed.data();
  stream.avail_in = uInt(packed.size());
  stream.next_out = channel.data.data();
  stream.avail_out = uInt(channel.data.size());
  while (stream.avail_in > 0 && stream.avail_out > 0) {
    int status = inflate(&stream, Z_PARTIAL_FLUSH);
    if (status != Z_OK)
      break;  // end of stream, a data error or no progress
  }
  bool complete = stream.avail_in == 0 && stream.avail_out == 0;
  inflateEnd(&stream);

  if (channel.compression == psdZipWithPrediction && complete)
    undoPrediction(channel.data, uint64_t(channel.rect.width()), depth);
}

}  // namespace

void PsdChannel::decode(PsdStream& file, int depth) {
  data.clear();
  if (!hasRect || rect.isEmpty())
    return;
  uint64_t restore = file.tell();
  if (!file.seek(offset))
    return;
  uint64_t rowBytes = psdRowBytes(uint64_t(rect.width()), depth);
  uint64_t expected = rowBytes * uint64_t(rect.height());
  switch (compression) {
    case psdRaw:
      decodeRaw(*this, file, expected);
      break;
    case psdPackBits:
      decodePackBits(*this, file, rowBytes);
      break;
    case psdZip:
    case psdZipWithPrediction:
      decodeZip(*this, file, expected, depth);
      break;
    default:
      break;
  }
  file.seek(restore);
}

void PsdChannel::reduceTo8Bit(int depth) {
  if (depth == 16) {
    std::size_t count = data.size() / 2;
    for (std::size_t i = 0; i < count; ++i)
      data[i] = data[i * 2];
    data.resize(count);
  } else if (depth == 32) {
    std::size_t count = data.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
      uint32_t bits = readBE32(&data[i * 4]);
      float v;
      std::memcpy(&v, &bits, sizeof v);
      data[i] = psdByteFromUnit(v);
    }
    data.resize(count);
  }
}
