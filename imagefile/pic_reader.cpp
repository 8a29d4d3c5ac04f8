#include "imagefile/pic_reader.h"

#include <algorithm>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/file_bytes.h"
#include "imagefile/reader_sink.h"

namespace {

constexpr uint32_t kMagic = 0x5380F634;
constexpr uint32_t kPictId = 0x50494354;  // "PICT"
constexpr int kIdOffset = 88;
constexpr int kAllChannels = 0xF0;
constexpr int kMaxPixelBytes = 4;
// Every packet is decoded over every pixel, and a file may hold any number of packets: the decoding a file
// asks for is capped at that of four packets over the largest image.
constexpr int64_t kMaxPacketPixels = 4 * KUtils::maxImagePixels;

// Flag and shift of each channel, in the order a packet's bytes give them.
constexpr int kChannelFlags[4] = {0x80, 0x40, 0x20, 0x10};
constexpr int kAlphaFlag = 0x10;
constexpr int kChannelShifts[4] = {16, 8, 0, 24};

[[noreturn]] void raise(KUtils::ImgErrorCode code) { throw code; }

int channelsIn(int flags) {
  int n = 0;
  for (int flag : kChannelFlags)
    n += (flags & flag) != 0;
  return n;
}

void skip(FILE* file, long bytes) {
  if (std::fseek(file, bytes, SEEK_CUR) != 0)
    raise(KUtils::IMG_ERROR_READ);
}

void readPixel(FILE* file, unsigned char* pixel, int channelCount) {
  if (!readExact(file, pixel, channelCount))
    raise(KUtils::IMG_ERROR_READ);
}

void orPixel(uint32_t& value, const unsigned char* pixel, const int* shifts, int channelCount) {
  for (int i = 0; i < channelCount; ++i)
    value |= uint32_t(pixel[i]) << shifts[i];
}

void fillRun(uint32_t* rowValues, int& x, int count, int width, const unsigned char* pixel, const int* shifts,
             int channelCount) {
  if (count > width - x)
    raise(KUtils::IMG_ERROR_READ);
  for (int end = x + count; x < end; ++x)
    orPixel(rowValues[x], pixel, shifts, channelCount);
}

// Fewest bytes one packet needs for one row, from the longest group its encoding allows. A mixed group
// takes a head byte and a pixel at least: a short run of up to 128 pixels is no longer.
int64_t minimumRowBytes(const PicChannelPacket& packet, int width) {
  const int n = channelsIn(packet.channelFlags);
  switch (packet.encoding) {
    case 0: return int64_t(width) * n;
    case 1: return (width + 254) / 255 * int64_t(1 + n);
    default: return (width + 65534) / 65535 * int64_t(1 + n);
  }
}

void decodeRows(FILE* file, ImgBuffer& sink, const ImgInfo& description,
                const std::vector<PicChannelPacket>& packets) {
  // A picture that no packet gives alpha is opaque.
  uint32_t start = 0xFF000000u;
  for (const PicChannelPacket& packet : packets)
    if (packet.channelFlags & kAlphaFlag)
      start = 0;
  std::vector<uint32_t> rowValues(description.width);
  for (int y = 0; y < description.height; ++y) {
    std::fill(rowValues.begin(), rowValues.end(), start);
    for (const PicChannelPacket& packet : packets) {
      int shifts[4];
      int channelCount = 0;
      for (int i = 0; i < 4; ++i)
        if (packet.channelFlags & kChannelFlags[i])
          shifts[channelCount++] = kChannelShifts[i];
      decodePicPacket(packet, rowValues.data(), description.width, file, shifts, channelCount);
    }
    sink.setRowARGB(0, y, description.width, rowValues.data());
  }
}

}  // namespace

uint32_t readBigEndian(FILE* file, int byteCount) {
  uint32_t value = 0;
  for (int i = 0; i < byteCount; ++i) {
    int byte = std::getc(file);
    if (byte == EOF)
      raise(KUtils::IMG_ERROR_READ);
    value = value << 8 | uint32_t(byte);
  }
  return value;
}

KUtils::ErrorChain readPicHeader(FILE* file, ImgInfo& info, std::vector<PicChannelPacket>& packets) {
  try {
    if (readBigEndian(file, 4) != kMagic)
      raise(KUtils::IMG_ERROR_FORMAT);
    skip(file, kIdOffset - 4);
    if (readBigEndian(file, 4) != kPictId)
      raise(KUtils::IMG_ERROR_FORMAT);
    info.width = int(readBigEndian(file, 2));
    info.height = int(readBigEndian(file, 2));
    skip(file, 8);
    // Only the union of the packets' channels is checked: a packet may carry no channel, or one that an
    // earlier packet carried too (its bytes are ORed into the same values).
    int allFlags = 0;
    bool chained = true;
    while (chained) {
      chained = readBigEndian(file, 1) != 0;
      PicChannelPacket packet;
      packet.bitsPerChannel = int(readBigEndian(file, 1));
      packet.encoding = int(readBigEndian(file, 1));
      packet.channelFlags = int(readBigEndian(file, 1));
      if (packet.bitsPerChannel != 8 || (packet.encoding & 0xF0) != 0)
        raise(KUtils::IMG_ERROR_UNSUPPORTED);
      allFlags |= packet.channelFlags;
      packets.push_back(packet);
    }
    if ((allFlags & ~kAllChannels) != 0)
      raise(KUtils::IMG_ERROR_UNSUPPORTED);
    info.channels = info.bytesPerPixel = channelsIn(allFlags);
    info.bitsPerPixel = 8 * info.channels;
    if (!KUtils::isReadableImageSize(info.width, info.height))
      raise(KUtils::IMG_ERROR_FORMAT);
  } catch (KUtils::ImgErrorCode code) {
    return KUtils::ErrorChain::make(code);
  }
  return KUtils::ErrorChain();
}

void decodePicPacket(const PicChannelPacket& packet, uint32_t* rowValues, int width, FILE* file,
                     const int* shifts, int channelCount) {
  unsigned char pixel[kMaxPixelBytes];
  int x = 0;
  switch (packet.encoding) {
    case 0:
      for (; x < width; ++x) {
        readPixel(file, pixel, channelCount);
        orPixel(rowValues[x], pixel, shifts, channelCount);
      }
      break;
    case 1:
      while (x < width) {
        int count = int(readBigEndian(file, 1));
        readPixel(file, pixel, channelCount);
        fillRun(rowValues, x, count, width, pixel, shifts, channelCount);
      }
      break;
    case 2:
      while (x < width) {
        int head = int(readBigEndian(file, 1));
        if (head < 128) {
          if (head + 1 > width - x)
            raise(KUtils::IMG_ERROR_READ);
          for (int end = x + head + 1; x < end; ++x) {
            readPixel(file, pixel, channelCount);
            orPixel(rowValues[x], pixel, shifts, channelCount);
          }
        } else {
          int count = head == 128 ? int(readBigEndian(file, 2)) : head - 127;
          readPixel(file, pixel, channelCount);
          fillRun(rowValues, x, count, width, pixel, shifts, channelCount);
        }
      }
      break;
    default:
      raise(KUtils::IMG_ERROR_UNSUPPORTED);
  }
}

KUtils::ErrorChain loadPicStream(FILE* file, ImgBuffer& sink, ImgInfo* info) {
  ImgInfo description;
  std::vector<PicChannelPacket> packets;
  KUtils::ErrorChain result = readPicHeader(file, description, packets);
  if (info)
    *info = description;
  if (result.isError())
    return result;

  // An uncompressed packet without channels reads nothing and changes nothing, yet would be walked over every
  // pixel: a few header bytes each would buy seconds of decoding. It is left out of the decoding and of its cap.
  const auto readsNothing = [](const PicChannelPacket& packet) {
    return packet.encoding == 0 && packet.channelFlags == 0;
  };
  packets.erase(std::remove_if(packets.begin(), packets.end(), readsNothing), packets.end());
  // A file of only such packets holds no pixels at all, whatever size it claims.
  if (packets.empty())
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_UNSUPPORTED);
  const int64_t area = int64_t(description.width) * description.height;
  if (int64_t(packets.size()) * area > kMaxPacketPixels)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_UNSUPPORTED);
  // A file too short for its rows is refused before storage is allocated for them.
  int64_t minimumBytes = 0;
  for (const PicChannelPacket& packet : packets)
    minimumBytes += minimumRowBytes(packet, description.width) * description.height;
  if (bytesLeft(file) < minimumBytes)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);

  if (int code = allocateSink(sink, description.width, description.height))
    return KUtils::ErrorChain::make(code);
  try {
    decodeRows(file, sink, description, packets);
  } catch (KUtils::ImgErrorCode code) {
    sink.freeData();
    return KUtils::ErrorChain::make(code);
  }
  return KUtils::ErrorChain();
}

KUtils::ErrorChain LoadPicFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  return readFileStream(path, [&](FILE* file) { return loadPicStream(file, sink, info); });
}

KUtils::ErrorChain ReadPicInfo(const char* path, ImgInfo& info) {
  return readFileStream(path, [&](FILE* file) {
    std::vector<PicChannelPacket> packets;
    return readPicHeader(file, info, packets);
  });
}
