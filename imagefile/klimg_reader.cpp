// readKlimgTags: the data of one tag, checked against what the stream really holds.
#include <algorithm>
#include <cstring>
#include <limits>

#include <zlib.h>

#include "imagefile/byte_order.h"
#include "imagefile/inflate_limits.h"
#include "imagefile/klimg_file.h"

namespace {

// Upper bound on the chunk size of a channel store; setupStore uses the whole data size when it is
// smaller.
constexpr int64_t kReaderChunkBytes = 0x2000000;
// Sizes claimed by a tag are read in pieces of this size, so memory follows the data that arrive.
constexpr int64_t kReadPiece = 0x100000;
// Each channel list entry holds three little-endian 32-bit values at offsets 0, 4 and 8, and 64
// bytes of text from offset 16.
constexpr int kChannelEntrySize = 80;
constexpr int kChannelTextOffset = 16;
constexpr int kChannelTextSize = 64;

// True only when the stream reports success and moved every requested byte, so a read cut short by
// the end of the stream is a failure.
bool readAll(KIStream& stream, void* buffer, int64_t bytes) {
  int64_t done = 0;
  return stream.read(buffer, bytes, &done) == 0 && done == bytes;
}

// On failure value is left unchanged.
bool readInt32(KIStream& stream, int32_t& value) {
  unsigned char bytes[4];
  if (!readAll(stream, bytes, 4))
    return false;
  value = int32_t(readLE32(bytes));
  return true;
}

// Reads bytes claimed by the file into out, growing it only as the data arrive.
bool readClaimed(KIStream& stream, int64_t bytes, std::vector<unsigned char>& out) {
  out.clear();
  while (int64_t(out.size()) < bytes) {
    // Example: 0x250000 claimed bytes arrive as two pieces of 0x100000 and one of 0x50000; a claim
    // of zero reads nothing and succeeds.
    const int64_t piece = std::min(kReadPiece, bytes - int64_t(out.size()));
    const size_t start = out.size();
    out.resize(start + size_t(piece));
    if (!readAll(stream, out.data() + start, piece))
      return false;
  }
  return true;
}

// Product of two counts from the file; -1 when either is negative or the product overflows.
int64_t elementCount(int32_t a, int32_t b, int elementSize) {
  if (a < 0 || b < 0)
    return -1;
  const int64_t count = int64_t(a) * b;
  // Two int32 counts always fit in int64, so only the later multiplication by elementSize needs
  // this check; 0x7FFFFFFF squared times 12 exceeds the int64 maximum and gives -1.
  return count > std::numeric_limits<int64_t>::max() / elementSize ? -1 : count;
}

// Both 4-byte channel tags fall to the default.
int channelElementSize(int tagId) {
  switch (tagId) {
    case kKlimgChannel12: return 12;
    case kKlimgChannel8: return 8;
    default: return 4;
  }
}

void setupStore(KIChunkedBuffer& store, int elementSize, int64_t count) {
  // Example: 100 by 100 elements of 12 bytes give one chunk of 120000 bytes; the floor of 1 keeps
  // an empty channel from asking for zero-byte chunks.
  store.setup(elementSize, std::min(kReaderChunkBytes, std::max<int64_t>(count * elementSize, 1)));
}

int readChannel(KIFile& file, const KITagHeader& header, KITagVisitor& visitor) {
  const int elementSize = channelElementSize(header.id);
  // The writer stores width in p[3] and height in p[4].
  const int64_t count = elementCount(header.p[3], header.p[4], elementSize);
  if (count < 0)
    return kKlimgChannelShort;
  KIChunkedBuffer store;
  setupStore(store, elementSize, count);
  KIStream* source = file.stream;
  if (file.flags & KIFile::kCompressed) {
    // In a compressed file everything after the tag header is packed data; a size below the header
    // size is refused before the subtraction could go negative.
    if (header.size < kKlimgTagHeaderSize || !readClaimed(*file.stream, header.size - kKlimgTagHeaderSize,
                                                           file.packedBuffer))
      return kKlimgPackedUnreadable;
    const int64_t rawSize = count * elementSize;
    // Data that would have to inflate further is not what the tag claims.
    if (rawSize > int64_t(file.packedBuffer.size()) * int64_t(maxInflateRatio))
      return kKlimgInflatedSizeWrong;
    file.rawBuffer.resize(size_t(rawSize));
    uLongf inflated = uLongf(rawSize);
    // inflated starts as the room in rawBuffer and comes back as the bytes produced; data that
    // would need more room makes uncompress fail.
    if (uncompress(file.rawBuffer.data(), &inflated, file.packedBuffer.data(), uLong(file.packedBuffer.size())) !=
        Z_OK)
      return kKlimgInflateFailed;
    // Inflating to fewer bytes than the header claims is refused as well.
    if (int64_t(inflated) != rawSize)
      return kKlimgInflatedSizeWrong;
    int64_t done = 0;
    // The inflated bytes are written from position 0 and the stream rewound, so the store reads
    // them as it would read the file; write only grows the stream, so bytes of an earlier, longer
    // channel stay behind the new ones.
    file.memoryStream.seek(0);
    file.memoryStream.write(file.rawBuffer.data(), rawSize, &done);
    file.memoryStream.seek(0);
    source = &file.memoryStream;
  }
  if (store.readFrom(*source, count) != count)
    return kKlimgChannelShort;
  // p[7] comes first, then p[1] to p[6]; p[0], where the writer puts the channel type, is not
  // passed on.
  if (!visitor.channelData(store, count, header.p[7], header.p[1], header.p[2], header.p[3], header.p[4],
                           header.p[5], header.p[6]))
    return kKlimgChannelDataRefused;
  return kKlimgReadOk;
}

int readChannelList(KIFile& file, const KITagHeader& header, KITagVisitor& visitor) {
  // A list with any other entry size counts as read without consuming its entries.
  if (header.p[1] != kChannelEntrySize)
    return kKlimgReadOk;
  if (!visitor.channelCount(header.p[0]))
    return kKlimgChannelCountRefused;
  // A negative count runs no iteration.
  for (int32_t i = 0; i < header.p[0]; ++i) {
    unsigned char entry[kChannelEntrySize];
    // A short entry means the stream has ended: no later entry can arrive either.
    if (!readAll(*file.stream, entry, kChannelEntrySize))
      break;
    // The 64 stored bytes need not hold a terminator, so they are copied into a buffer one byte
    // longer and ended there.
    char text[kChannelTextSize + 1];
    std::memcpy(text, entry + kChannelTextOffset, kChannelTextSize);
    text[kChannelTextSize] = '\0';
    if (!visitor.channelEntry(int32_t(readLE32(entry)), int32_t(readLE32(entry + 4)), int32_t(readLE32(entry + 8)),
                              text))
      return kKlimgChannelEntryRefused;
  }
  return kKlimgReadOk;
}

int readRecord264(KIFile& file, KITagVisitor& visitor) {
  KIRecord264 record;
  // The raw block comes first, then each value as a little-endian 32-bit integer.
  if (!readAll(*file.stream, record.block, sizeof record.block))
    return kKlimgRecordUnreadable;
  for (int32_t& value : record.values)
    if (!readInt32(*file.stream, value))
      return kKlimgRecordUnreadable;
  return visitor.record264(record) ? kKlimgReadOk : kKlimgRecord264Refused;
}

int readRecord265(KIFile& file, KITagVisitor& visitor) {
  KIRecord265 record;
  for (int32_t& value : record.values)
    if (!readInt32(*file.stream, value))
      return kKlimgRecordUnreadable;
  return visitor.record265(record) ? kKlimgReadOk : kKlimgRecord265Refused;
}

int readData266(KIFile& file, const KITagHeader& header, KITagVisitor& visitor) {
  // Three bytes per element, p[0] by p[1] elements.
  const int64_t count = elementCount(header.p[0], header.p[1], 3);
  if (count < 0)
    return kKlimgData266Short;
  KIChunkedBuffer store;
  setupStore(store, 3, count);
  if (store.readFrom(*file.stream, count) != count)
    return kKlimgData266Short;
  return visitor.data266(store, count, header.p[0], header.p[1]) ? kKlimgReadOk : kKlimgData266Refused;
}

int readText267(KIFile& file, const KITagHeader& header, KITagVisitor& visitor) {
  // The text fills the tag after its header and the 4-byte value.
  constexpr uint32_t kFixedBytes = kKlimgTagHeaderSize + 4;
  int32_t value = 0;
  std::vector<unsigned char> text;
  if (header.size < kFixedBytes || !readInt32(*file.stream, value) ||
      !readClaimed(*file.stream, header.size - kFixedBytes, text))
    return kKlimgRecordUnreadable;
  // The stored text need not end within the tag.
  text.push_back('\0');
  // A refusal by the visitor is reported with the same code as unreadable data.
  return visitor.text267(value, reinterpret_cast<const char*>(text.data())) ? kKlimgReadOk : kKlimgRecordUnreadable;
}

}  // namespace

// The size field counts the header too, as the writer stores it, and the eight parameters follow
// from byte 8.
bool readKITagHeader(KIStream& stream, KITagHeader& header) {
  unsigned char bytes[kKlimgTagHeaderSize];
  if (!readAll(stream, bytes, kKlimgTagHeaderSize))
    return false;
  header.id = int32_t(readLE32(bytes));
  header.size = readLE32(bytes + 4);
  for (int i = 0; i < 8; ++i)
    header.p[i] = int32_t(readLE32(bytes + 8 + 4 * i));
  return true;
}

int readKlimgTags(KIFile& file, const KITagHeader& header, KITagVisitor& visitor) {
  // 0 refuses the tag, 2 ends it with success without reading its data, and any other answer goes
  // on.
  const int answer = visitor.beginTag(header);
  if (answer == 0)
    return kKlimgTagRefused;
  if (answer == 2)
    return kKlimgReadOk;
  switch (header.id) {
    case kKlimgImageInfo: {
      float value;
      // p[2] holds the bits of a float, copied out rather than cast; a stored 0 is passed on as 1.
      std::memcpy(&value, &header.p[2], sizeof value);
      return visitor.imageInfo(header.p[0], header.p[1], value == 0.0f ? 1.0f : value) ? kKlimgReadOk
                                                                                         : kKlimgImageInfoRefused;
    }
    case kKlimgChannel12:
    case kKlimgChannel8:
    case kKlimgChannel4:
    case kKlimgChannel4b:
      return readChannel(file, header, visitor);
    case kKlimgChannelList: return readChannelList(file, header, visitor);
    case kKlimgRecord264: return readRecord264(file, visitor);
    case kKlimgRecord265: return readRecord265(file, visitor);
    case kKlimgData266: return readData266(file, header, visitor);
    case kKlimgText267: return readText267(file, header, visitor);
    // Unknown ids succeed without reading their data.
    default: return kKlimgReadOk;
  }
}
