// The image data section: the merged composite image, raw or run-length coded.
#include "imagefile/byte_order.h"
#include "imagefile/psd_color_mode.h"
#include "imagefile/psd_document.h"
#include "imagefile/psd_pack_bits.h"

namespace {

// A run-length row of n packed bytes never unpacks to more than 128 n bytes.
constexpr uint64_t maxUnpackRatio = 128;

}  // namespace

PsdReadCode PsdDocument::readCompositeImage() {
  const uint64_t width = fileHeader.width, height = fileHeader.height;
  const uint64_t rowBytes = psdRowBytes(width, fileHeader.depth);
  const uint64_t channelBytes = rowBytes * height;
  const std::size_t channelCount = fileHeader.channels;

  compositeImage.rect = {0, 0, int32_t(height), int32_t(width)};
  compositeImage.channels.assign(channelCount, PsdChannel());
  for (std::size_t i = 0; i < channelCount; ++i) {
    PsdChannel& channel = compositeImage.channels[i];
    channel.id = i < 3 ? int16_t(i) : int16_t(psdTransparencyId);
    channel.rect = compositeImage.rect;
    channel.hasRect = true;
  }

  uint16_t compression;
  if (!file.readU16(compression))
    return psdReadFailed;
  if (compression == psdRaw) {
    // Nothing is allocated for data the file does not hold.
    if (channelBytes * channelCount > file.remaining())
      return psdReadFailed;
    for (PsdChannel& channel : compositeImage.channels) {
      channel.data.resize(std::size_t(channelBytes));
      if (!file.read(channel.data.data(), channel.data.size()))
        return psdReadFailed;
    }
    return psdOk;
  }
  if (compression == psdZip || compression == psdZipWithPrediction)
    return psdUnsupported;
  // Any other value is no compression this reader knows: nothing could fill the image.
  if (compression != psdPackBits)
    return psdInvalidStructure;

  const uint64_t rows = height * channelCount;
  if (rows * 2 > file.remaining())
    return psdReadFailed;
  std::vector<uint8_t> table(std::size_t(rows * 2));
  if (!file.read(table.data(), table.size()))
    return psdReadFailed;
  uint64_t packedTotal = 0;
  for (uint64_t row = 0; row < rows; ++row)
    packedTotal += readBE16(&table[std::size_t(row * 2)]);
  if (packedTotal > file.remaining())
    return psdReadFailed;
  if (packedTotal * maxUnpackRatio < channelBytes * channelCount)
    return psdInvalidStructure;

  // Each row lands at its own place: rows that unpack long are cut, short ones leave zeros.
  std::vector<uint8_t> packed;
  std::size_t tableIndex = 0;
  for (PsdChannel& channel : compositeImage.channels) {
    channel.data.assign(std::size_t(channelBytes), 0);
    for (uint64_t row = 0; row < height; ++row, tableIndex += 2) {
      std::size_t count = readBE16(&table[tableIndex]);
      packed.resize(count);
      if (!file.read(packed.data(), count))
        return psdReadFailed;
      unpackBits(packed.data(), count, channel.data.data() + row * rowBytes, std::size_t(rowBytes));
    }
  }
  return psdOk;
}
