// The renderer's own tagged image file, klimg: 40-byte tag headers, each followed by its data
// (image information, the channel list, channel elements optionally deflated with zlib).
// These are library operations; walking a whole file is left to their callers.
#pragma once

#include <cstdint>
#include <vector>

#include "imagefile/ki_chunked_buffer.h"
#include "imagefile/klimg_stream.h"
#include "runtime/error_chain.h"

constexpr int kKlimgTagHeaderSize = 40;

// Tag ids.
enum KlimgTag {
  kKlimgImageInfo = 256,
  kKlimgChannel12 = 258,
  kKlimgChannel8 = 259,
  kKlimgChannel4 = 260,
  kKlimgChannel4b = 261,
  kKlimgChannelList = 262,
  kKlimgRecord264 = 264,
  kKlimgRecord265 = 265,
  kKlimgData266 = 266,
  kKlimgText267 = 267,
};

// What readKlimgTags answers: 0, or the first thing that went wrong.
enum KlimgReadCode {
  kKlimgReadOk = 0,
  kKlimgRecordUnreadable = -1,  // a record of tag 264, 265 or 267 is short, or tag 267 is refused
  kKlimgTagRefused = -9,
  kKlimgChannelCountRefused = -10,
  kKlimgChannelEntryRefused = -11,
  kKlimgImageInfoRefused = -12,
  kKlimgPackedUnreadable = -13,
  kKlimgInflateFailed = -14,
  kKlimgInflatedSizeWrong = -15,
  kKlimgChannelShort = -16,
  kKlimgChannelDataRefused = -17,
  kKlimgRecord264Refused = -18,
  kKlimgRecord265Refused = -19,
  kKlimgData266Short = -20,
  kKlimgData266Refused = -21,
};

// Ten little-endian 32-bit integers.
struct KITagHeader {
  int32_t id = 0;
  uint32_t size = 0;  // the header's 40 bytes plus the data bytes that follow it, as stored
  int32_t p[8] = {};
};

struct KITagIndexEntry {
  KITagHeader header;
  int64_t position = 0;  // where the header was written
};

struct KIRecord264 {
  unsigned char block[64];
  int32_t values[10];
};

struct KIRecord265 {
  int32_t values[5];
};

// Receives the tags that readKlimgTags reads; each bool operation refuses with false.
class KITagVisitor {
 public:
  virtual ~KITagVisitor() = default;
  // 0 refuses the tag, 2 skips it, anything else reads it.
  virtual int beginTag(const KITagHeader& header) = 0;
  virtual bool imageInfo(int p0, int p1, float value) = 0;
  virtual bool channelCount(int count) = 0;
  virtual bool channelEntry(int first, int second, int third, const char* text) = 0;
  virtual bool channelData(KIChunkedBuffer& store, int64_t count, int p7, int p1, int p2, int p3, int p4, int p5,
                           int p6) = 0;
  virtual bool record264(const KIRecord264& record) = 0;
  virtual bool record265(const KIRecord265& record) = 0;
  virtual bool data266(KIChunkedBuffer& store, int64_t count, int p0, int p1) = 0;
  virtual bool text267(int value, const char* text) = 0;
};

class KIFile {
 public:
  static constexpr int kCompressed = 1;  // flag: channel data are deflated

  KIFile(KIStream* stream, int flags) : stream(stream), flags(flags) {}

  // Writes one tag header for dataSize bytes of data and records it in the tag index.
  KUtils::ErrorChain WriteTagHeader(int tagId, int64_t dataSize, int p0, int p1, int p2, int p3, int p4, int p5,
                                    int p6, int p7);

  // Writes width x height elements of the store as one channel tag of the given channel type
  // (1 to 5); p0 of the tag is the type, p3 and p4 the width and height.
  KUtils::ErrorChain WTChan(const KIChunkedBuffer* store, int p7, int channelType, int p1, int p2, int width,
                            int height, int p5, int p6);

  KIStream* stream;
  int lastError = 0;
  std::vector<KITagIndexEntry> tagIndex;
  int flags;
  KIMemoryStream memoryStream;
  std::vector<unsigned char> packedBuffer;
  std::vector<unsigned char> rawBuffer;
};

// Reads one tag header from the stream; false when the stream does not hold all 40 bytes.
bool readKITagHeader(KIStream& stream, KITagHeader& header);

// Reads the data of the tag whose header was just read from the file's stream and hands it to the
// visitor: 0 on success, for a skipped tag or a tag of another id; otherwise a negative code.
int readKlimgTags(KIFile& file, const KITagHeader& header, KITagVisitor& visitor);
