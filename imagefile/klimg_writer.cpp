// KIFile's writing side: tag headers with their index, and channels written as tags, deflated
// with zlib when the file is compressed.
#include <limits>

#include <zlib.h>

#include "imagefile/klimg_file.h"

namespace {

// tagIndex grows by this many entries whenever it is full.
constexpr int kTagIndexStep = 64;
constexpr int kCompressionLevel = 9;

bool writeAll(KIStream& stream, const void* buffer, int64_t bytes) {
  int64_t done = 0;
  return stream.write(buffer, bytes, &done) == 0 && done == bytes;
}

void putLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

struct ChannelKind {
  int tagId;
  int elementSize;
};

// Types 2 and 5 share the 12-byte tag; any type outside 1 to 5 is refused.
bool channelKind(int channelType, ChannelKind& kind) {
  switch (channelType) {
    case 1: kind = {kKlimgChannel4, 4}; return true;
    case 2: case 5: kind = {kKlimgChannel12, 12}; return true;
    case 3: kind = {kKlimgChannel8, 8}; return true;
    case 4: kind = {kKlimgChannel4b, 4}; return true;
    default: return false;
  }
}

}  // namespace

KUtils::ErrorChain KIFile::WriteTagHeader(int tagId, int64_t dataSize, int p0, int p1, int p2, int p3, int p4,
                                          int p5, int p6, int p7) {
  static const char* const kWhere = "KIFile::WriteTagHeader";
  if (!stream)
    return KUtils::ErrorChain::makef(kWhere, -1, "No file stream");
  // The 32-bit size field includes the header, which bounds dataSize to the uint32 maximum minus
  // the header size.
  if (dataSize < 0 || dataSize > int64_t(std::numeric_limits<uint32_t>::max()) - kKlimgTagHeaderSize)
    return KUtils::ErrorChain::makef(kWhere, -1, "Tag data too large (%lld bytes).", (long long)dataSize);
  KITagIndexEntry entry;
  // The index entry records where the header starts, before it is written.
  entry.position = stream->position();
  entry.header.id = tagId;
  entry.header.size = uint32_t(dataSize + kKlimgTagHeaderSize);
  const int params[8] = {p0, p1, p2, p3, p4, p5, p6, p7};
  for (int i = 0; i < 8; ++i)
    entry.header.p[i] = params[i];

  unsigned char bytes[kKlimgTagHeaderSize];
  putLE32(bytes, uint32_t(entry.header.id));
  putLE32(bytes + 4, entry.header.size);
  for (int i = 0; i < 8; ++i)
    putLE32(bytes + 8 + 4 * i, uint32_t(entry.header.p[i]));
  int64_t done = 0;
  const int status = stream->write(bytes, kKlimgTagHeaderSize, &done);
  if (status != 0 || done != kKlimgTagHeaderSize)
    return KUtils::ErrorChain::makef(kWhere, -1, "Error writing to stream (%i).", status);

  if (tagIndex.size() == tagIndex.capacity())
    tagIndex.reserve(tagIndex.capacity() + kTagIndexStep);
  tagIndex.push_back(entry);
  return KUtils::ErrorChain();
}

KUtils::ErrorChain KIFile::WTChan(const KIChunkedBuffer* store, int p7, int channelType, int p1, int p2, int width,
                                  int height, int p5, int p6) {
  static const char* const kWhere = "KIFile::WTChan";
  if (!store)
    return KUtils::ErrorChain::makef(kWhere, -1, "No buffer channel.");
  ChannelKind kind;
  if (!channelKind(channelType, kind))
    return KUtils::ErrorChain::makef(kWhere, -1, "Unknown channel type: Id: %d", channelType);
  if (!stream)
    return KUtils::ErrorChain::makef(kWhere, -1, "No file stream");
  if (!store->hasStorage())
    return KUtils::ErrorChain::makef(kWhere, -1, "No data buffer.");

  // Widened before multiplying so width times height cannot overflow int.
  const int64_t count = int64_t(width) * height;
  const int64_t rawSize = count * kind.elementSize;
  int64_t dataSize = rawSize;
  if (flags & kCompressed) {
    KUtils::ErrorChain failure;
    // The elements are written into memoryStream from position 0, read back as one contiguous run
    // into rawBuffer, then deflated at level 9.
    memoryStream.seek(0);
    if (store->writeTo(memoryStream, count) != count) {
      failure = KUtils::ErrorChain::makef(kWhere, -1, "Error writing data into memory stream");
    } else {
      rawBuffer.resize(size_t(rawSize));
      memoryStream.seek(0);
      int64_t done = 0;
      if (memoryStream.read(rawBuffer.data(), rawSize, &done) != 0 || done != rawSize) {
        failure = KUtils::ErrorChain::makef(kWhere, -1, "Error reading data buffer for compression.");
      } else {
        // compressBound gives the worst-case packed size; compress2 sets packedSize to the real
        // length, which becomes the tag's data size.
        uLongf packedSize = compressBound(uLong(rawSize));
        packedBuffer.resize(packedSize);
        if (compress2(packedBuffer.data(), &packedSize, rawBuffer.data(), uLong(rawSize), kCompressionLevel) !=
            Z_OK)
          failure = KUtils::ErrorChain::makef(kWhere, -1, "Error compressing data buffer.");
        dataSize = int64_t(packedSize);
      }
    }
    if (failure.isError()) {
      lastError = failure.code();
      return failure;
    }
  }

  // The channel type goes to p0, width to p3 and height to p4, where the reader looks for them.
  KUtils::ErrorChain header = WriteTagHeader(kind.tagId, dataSize, channelType, p1, p2, width, height, p5, p6, p7);
  if (header.isError()) {
    KUtils::ErrorChain result;
    result.wrap(header, kWhere, -1, "Error writing tag header.");
    return result;
  }
  // Compressed files get the packed bytes; otherwise the elements go from the store straight to
  // the file stream.
  const bool written = (flags & kCompressed) ? writeAll(*stream, packedBuffer.data(), dataSize)
                                             : store->writeTo(*stream, count) == count;
  KUtils::ErrorChain result;
  if (!written)
    result = KUtils::ErrorChain::makef(kWhere, -1, "Error writing data buffer.");
  // lastError takes the result's code whether or not the write failed.
  lastError = result.code();
  return result;
}
