// The image resources section: the Unicode alpha channel names (1045) and the duotone colour table (1066).
#include <algorithm>

#include "imagefile/byte_order.h"
#include "imagefile/psd_color.h"
#include "imagefile/psd_document.h"

namespace {

constexpr uint16_t alphaNamesResource = 1045;
constexpr uint16_t duotoneResource = 1066;

// Reads big-endian numbers from a resource's data without ever reading past it.
class ResourceCursor {
 public:
  // Keeps a reference to the vector, so the cursor must not outlive the data; the position starts
  // at 0 and never passes the size.
  explicit ResourceCursor(const std::vector<uint8_t>& data) : bytes(data) {}
  std::size_t remaining() const { return bytes.size() - position; }
  bool readU16(uint16_t& value) {
    if (remaining() < 2)
      return false;
    value = readBE16(&bytes[position]);
    position += 2;
    return true;
  }
  bool readU32(uint32_t& value) {
    if (remaining() < 4)
      return false;
    value = readBE32(&bytes[position]);
    position += 4;
    return true;
  }
  // A count beyond what remains is refused and leaves the position unchanged; taking uint64_t lets
  // a units * 2 product from a 32-bit field be tested without overflow.
  bool skip(uint64_t count) {
    if (count > remaining())
      return false;
    position += std::size_t(count);
    return true;
  }
  const uint8_t* here() const { return bytes.data() + position; }

 private:
  const std::vector<uint8_t>& bytes;
  std::size_t position = 0;
};

}  // namespace

PsdReadCode PsdDocument::readImageResources() {
  uint32_t length;
  if (!file.readU32(length))
    return psdReadFailed;
  const uint64_t end = file.tell() + length;
  // Fewer than five bytes before the end cannot hold another resource, so they are left for the
  // final seek to step over.
  while (file.tell() + 4 < end) {
    bool is8bim;
    uint16_t id;
    uint8_t nameLength;
    if (!file.readTag("8BIM", is8bim))
      return psdReadFailed;
    if (!is8bim)
      return psdReadFailed;
    if (!file.readU16(id) || !file.readU8(nameLength))
      return psdReadFailed;
    // Length byte and name together take an even number of bytes.
    if (!file.skip(nameLength + (nameLength % 2 == 0 ? 1 : 0)))
      return psdReadFailed;
    uint32_t dataSize;
    if (!file.readU32(dataSize))
      return psdReadFailed;
    // Data is padded to an even length: 5 bytes of data put the next resource 6 bytes on.
    const uint64_t next = file.tell() + dataSize + (dataSize % 2);
    if (id == alphaNamesResource || id == duotoneResource) {
      // Tested against the bytes left in the file before the buffer is sized, so a huge declared
      // size fails instead of allocating.
      if (dataSize > file.remaining())
        return psdReadFailed;
      std::vector<uint8_t> data(dataSize);
      if (!file.read(data.data(), data.size()))
        return psdReadFailed;
      PsdReadCode code = id == alphaNamesResource ? readAlphaNames(data) : readDuotoneTable(data);
      if (code != psdOk)
        return code;
    }
    // Seeking to next, not trusting the position after reading, steps over whatever a resource
    // left unread and its padding byte.
    if (!file.seek(next))
      return psdReadFailed;
  }
  return file.seek(end) ? psdOk : psdReadFailed;
}

PsdReadCode PsdDocument::readAlphaNames(const std::vector<uint8_t>& data) {
  // Each name is a count of UTF-16 units, the last of them the terminating zero; a name cut short by the end of
  // the data keeps the units that are there.
  std::size_t nameCount = 0;
  // The first pass only counts names so the vector is reserved once; a name whose units run past
  // the data still counts, and counting then stops.
  for (ResourceCursor counter(data); counter.remaining() >= 4;) {
    uint32_t units = 0;
    counter.readU32(units);
    ++nameCount;
    if (!counter.skip(uint64_t(units) * 2))
      break;
  }
  alphaNames.clear();
  alphaNames.reserve(nameCount);
  ResourceCursor cursor(data);
  for (std::size_t i = 0; i < nameCount; ++i) {
    uint32_t units = 0;
    cursor.readU32(units);
    std::size_t available = std::min<uint64_t>(units, cursor.remaining() / 2);
    // available caps the declared count at the units present, and units - 1 drops the terminator:
    // 40 declared units with the 3 of "Cut" present give available 3 and kept min(39, 3) = 3.
    std::size_t kept = units == 0 ? 0 : std::min<std::size_t>(units - 1, available);
    std::vector<uint16_t> name(kept);
    for (std::size_t u = 0; u < kept; ++u)
      name[u] = readBE16(cursor.here() + u * 2);
    alphaNames.push_back(CodePointString::fromUtf16(name.data(), name.size()));
    // Skipping the available units, terminator included, puts the cursor at the next name's count.
    cursor.skip(available * 2);
  }
  return psdOk;
}

PsdReadCode PsdDocument::readDuotoneTable(const std::vector<uint8_t>& data) {
  // Zeroed first, so entries the resource does not give stay black; R, G and B each take a block
  // of 256, as in an indexed colour table.
  colorTable.assign(768, 0);
  ResourceCursor cursor(data);
  uint16_t version, colorCount, entryCount;
  if (!cursor.readU16(version) || version != 1)
    return psdReadFailed;
  if (!cursor.readU16(colorCount) || !cursor.skip(uint64_t(colorCount) * 10) || !cursor.readU16(entryCount))
    return psdReadFailed;
  for (unsigned k = 0; k < entryCount; ++k) {
    if (cursor.remaining() < 3)
      return psdReadFailed;
    const uint8_t* lab = cursor.here();
    // Only the first 256 entries fit the table; later ones are stepped over. L goes from 0..255 to
    // 0..100 by * 100 >> 8 (255 gives 99), a and b are centred on 128.
    if (k < 256) {
      PsdRgb rgb = labToRgb(float((lab[0] * 100) >> 8), float(lab[1] - 128), float(lab[2] - 128));
      colorTable[k] = psdByteFromUnit(rgb.r);
      colorTable[256 + k] = psdByteFromUnit(rgb.g);
      colorTable[512 + k] = psdByteFromUnit(rgb.b);
    }
    cursor.skip(3);
  }
  return psdOk;
}
