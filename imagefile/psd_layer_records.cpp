// The layer and mask information section: layer records with their channels, masks, names and group markers,
// and the positions of their channel data. Every length is checked against the structure that holds it.
#include <cstdlib>
#include <cstring>

#include "imagefile/psd_document.h"

namespace {

// The smallest layer record: rect, channel count, blend signature and key, four bytes of opacity, clipping and
// flags, and the extra data length.
constexpr uint64_t minLayerRecordBytes = 34;
constexpr uint64_t channelInfoBytes = 6;

uint64_t roundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

bool readRect(PsdStream& file, PsdRect& rect) {
  return file.readI32(rect.top) && file.readI32(rect.left) && file.readI32(rect.bottom) && file.readI32(rect.right);
}

// Layer and mask rects may lie anywhere, but no wider or taller than a document may be.
bool rectIsPlausible(const PsdRect& rect) {
  return rect.width() >= 0 && rect.height() >= 0 && rect.width() <= psdMaxDimension &&
         rect.height() <= psdMaxDimension;
}

bool keyIs(const char key[4], const char* expected) { return std::memcmp(key, expected, 4) == 0; }

}  // namespace

PsdReadCode PsdDocument::readLayerAndMaskInfo() {
  uint32_t length;
  if (!file.readU32(length))
    return psdReadFailed;
  const uint64_t end = file.tell() + length;
  if (end > file.size())
    return psdReadFailed;
  // An empty section: the document has no layers.
  if (length == 0)
    return psdOk;

  PsdReadCode code = readLayerInfo(layers, end);
  if (code != psdOk)
    return code;

  // The global layer mask information, when the section holds it.
  uint32_t globalMaskLength;
  if (file.tell() + 4 <= end) {
    if (!file.readU32(globalMaskLength))
      return psdReadFailed;
    if (file.tell() + globalMaskLength > end)
      return psdInvalidStructure;
    file.skip(globalMaskLength);
  }

  while (file.tell() + 12 < end) {
    bool is8bim;
    char key[4];
    uint32_t blockLength;
    if (!file.readTag("8BIM", is8bim))
      return psdReadFailed;
    if (!is8bim)
      break;
    if (!file.read(key, 4) || !file.readU32(blockLength))
      return psdReadFailed;
    const uint64_t blockStart = file.tell();
    const bool fourByteAligned = keyIs(key, "LMsk") || keyIs(key, "Layr") || keyIs(key, "Mt16") ||
                                 keyIs(key, "Mtrn") || keyIs(key, "Alph");
    const uint64_t blockEnd = blockStart + roundUp(blockLength, fourByteAligned ? 4 : 2);
    if (blockEnd > end)
      break;
    // 16- and 32-bit documents keep their layers here; a structure that fails to read leaves the layers alone.
    if (keyIs(key, "Lr16") || keyIs(key, "Lr32")) {
      std::vector<PsdLayer> records;
      if (readLayerInfo(records, blockEnd) == psdOk && !records.empty())
        layers = std::move(records);
    }
    if (!file.seek(blockEnd))
      return psdReadFailed;
  }
  return file.seek(end) ? psdOk : psdReadFailed;
}

PsdReadCode PsdDocument::readLayerInfo(std::vector<PsdLayer>& records, uint64_t containerEnd) {
  uint32_t length;
  if (file.tell() + 4 > containerEnd)
    return psdInvalidStructure;
  if (!file.readU32(length))
    return psdReadFailed;
  if (length == 0)
    return psdOk;
  const uint64_t start = file.tell();
  const uint64_t infoEnd = start + length;
  if (infoEnd > containerEnd)
    return psdInvalidStructure;

  int16_t storedCount;
  if (!file.readI16(storedCount))
    return psdReadFailed;
  // A negative count says that the first alpha channel holds the merged transparency.
  const uint64_t count = uint64_t(std::abs(int(storedCount)));
  if (count * minLayerRecordBytes > infoEnd - file.tell())
    return psdInvalidStructure;

  std::vector<PsdLayer> read(count);
  for (PsdLayer& layer : read) {
    PsdReadCode code = readLayerRecord(layer, infoEnd);
    if (code != psdOk)
      return code;
  }
  PsdReadCode code = readChannelPositions(read, infoEnd);
  if (code != psdOk)
    return code;
  records = std::move(read);
  return file.seek(start + roundUp(length, 4)) ? psdOk : psdReadFailed;
}

PsdReadCode PsdDocument::readLayerRecord(PsdLayer& layer, uint64_t infoEnd) {
  uint16_t channelCount;
  if (!readRect(file, layer.rect) || !file.readU16(channelCount))
    return psdReadFailed;
  if (!rectIsPlausible(layer.rect) || file.tell() + channelCount * channelInfoBytes > infoEnd)
    return psdInvalidStructure;
  layer.channels.resize(channelCount);
  for (PsdChannel& channel : layer.channels) {
    uint32_t length;
    if (!file.readI16(channel.id) || !file.readU32(length))
      return psdReadFailed;
    // The length includes the two bytes of the compression field.
    if (length < 2)
      return psdInvalidStructure;
    channel.size = length - 2;
  }

  bool is8bim;
  uint8_t flags, filler;
  if (!file.readTag("8BIM", is8bim))
    return psdReadFailed;
  if (!is8bim)
    return psdInvalidStructure;
  if (!file.read(layer.blendKey, 4) || !file.readU8(layer.opacity) || !file.readU8(layer.clipping) ||
      !file.readU8(flags) || !file.readU8(filler))
    return psdReadFailed;
  layer.visible = (flags & 2) == 0;

  uint32_t extraLength;
  if (!file.readU32(extraLength))
    return psdReadFailed;
  const uint64_t extraEnd = file.tell() + extraLength;
  if (extraEnd > infoEnd)
    return psdInvalidStructure;

  PsdReadCode code = readMaskData(layer, extraEnd);
  if (code != psdOk)
    return code;
  uint32_t blendingRangesLength;
  if (!file.readU32(blendingRangesLength))
    return psdReadFailed;
  if (file.tell() + blendingRangesLength > extraEnd)
    return psdInvalidStructure;
  file.skip(blendingRangesLength);
  // The legacy name: length byte and name padded together to a multiple of four bytes.
  uint8_t nameLength;
  if (!file.readU8(nameLength))
    return psdReadFailed;
  const uint64_t namePadded = roundUp(uint64_t(nameLength) + 1, 4) - 1;
  if (file.tell() + namePadded > extraEnd)
    return psdInvalidStructure;
  file.skip(namePadded);

  for (bool more = true; more && file.tell() + 12 < extraEnd;) {
    code = readAdditionalLayerBlock(layer, extraEnd, more);
    if (code != psdOk)
      return code;
  }
  return file.seek(extraEnd) ? psdOk : psdReadFailed;
}

PsdReadCode PsdDocument::readMaskData(PsdLayer& layer, uint64_t extraEnd) {
  uint32_t length;
  if (!file.readU32(length))
    return psdReadFailed;
  const uint64_t end = file.tell() + length;
  if (end > extraEnd)
    return psdInvalidStructure;
  if (length == 20 || length == 36) {
    auto mask = std::make_unique<PsdLayerMask>();
    uint8_t flags;
    if (!readRect(file, mask->rect) || !file.readU8(mask->defaultColor) || !file.readU8(flags))
      return psdReadFailed;
    if (!rectIsPlausible(mask->rect))
      return psdInvalidStructure;
    mask->disabled = (flags & 2) != 0;
    mask->invert = (flags & 4) != 0;
    // Mask data of another length or with a default colour other than 0 or 255 is not understood: the layer
    // then has no mask, and its user mask channel is never decoded.
    if (mask->defaultColor == 0 || mask->defaultColor == 255)
      layer.mask = std::move(mask);
  }
  return file.seek(end) ? psdOk : psdReadFailed;
}

PsdReadCode PsdDocument::readAdditionalLayerBlock(PsdLayer& layer, uint64_t extraEnd, bool& more) {
  bool is8bim;
  char key[4];
  uint32_t length;
  if (!file.readTag("8BIM", is8bim))
    return psdReadFailed;
  if (!is8bim) {
    more = false;
    return psdOk;
  }
  if (!file.read(key, 4) || !file.readU32(length))
    return psdReadFailed;
  const uint64_t blockEnd = file.tell() + length;
  if (blockEnd > extraEnd)
    return psdInvalidStructure;
  auto fits = [&](uint64_t bytes) { return file.tell() + bytes <= blockEnd; };

  if (keyIs(key, "luni")) {
    uint32_t count;
    if (!fits(4) || !file.readU32(count) || !fits(uint64_t(count) * 2))
      return psdInvalidStructure;
    std::vector<uint16_t> units(count);
    for (uint16_t& unit : units)
      if (!file.readU16(unit))
        return psdReadFailed;
    layer.name = CodePointString::fromUtf16(units.data(), units.size());
  } else if (keyIs(key, "iOpa")) {
    uint8_t fill;
    if (!fits(1) || !file.readU8(fill))
      return psdInvalidStructure;
    layer.opacity = uint8_t(layer.opacity * (fill / 255.0f));
  } else if (keyIs(key, "lsct")) {
    uint32_t type;
    if (!fits(4) || !file.readU32(type))
      return psdInvalidStructure;
    if (type == 1 || type == 2)
      layer.kind = PsdLayerKind::group;
    else if (type == 3)
      layer.kind = PsdLayerKind::groupEnd;
    if (length == 12) {
      if (!file.readTag("8BIM", is8bim))
        return psdReadFailed;
      if (!is8bim)
        return psdInvalidStructure;
      if (!file.read(layer.blendKey, 4))
        return psdReadFailed;
    }
  }
  return file.seek(blockEnd) ? psdOk : psdReadFailed;
}

PsdReadCode PsdDocument::readChannelPositions(std::vector<PsdLayer>& records, uint64_t infoEnd) {
  for (PsdLayer& layer : records)
    for (PsdChannel& channel : layer.channels) {
      if (channel.id >= psdTransparencyId) {
        channel.rect = layer.rect;
        channel.hasRect = true;
      } else if (channel.id == psdUserMaskId && layer.mask) {
        channel.rect = layer.mask->rect;
        channel.hasRect = true;
      }
      if (!file.readU16(channel.compression))
        return psdReadFailed;
      channel.offset = file.tell();
      if (channel.offset + channel.size > infoEnd)
        return channel.offset + channel.size > file.size() ? psdReadFailed : psdInvalidStructure;
      file.skip(channel.size);
    }
  return psdOk;
}
