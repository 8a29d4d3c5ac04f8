#include "imagefile/exr_header_check.h"

#include <Iex.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "bitmaps/pixels/image_limits.h"
#include "imagefile/byte_order.h"

namespace {

constexpr uint32_t kMagic = 20000630;
constexpr uint32_t kMultiPartFlag = 0x1000;

// Types whose value OpenEXR reads at its own fixed size, whatever size the header declares: a
// different declared size would make the library read the following attributes from the wrong place.
struct FixedSizeType {
  const char* name;
  int32_t size;
};
const FixedSizeType kFixedSizeTypes[] = {
    {"box2i", 16}, {"box2f", 16}, {"chromaticities", 32}, {"compression", 1}, {"deepImageState", 1},
    {"double", 8}, {"envmap", 1},  {"float", 4},           {"int", 4},         {"keycode", 28},
    {"lineOrder", 1}, {"m33f", 36}, {"m33d", 72},         {"m44f", 64},       {"m44d", 128},
    {"rational", 8}, {"tiledesc", 9}, {"timecode", 8},     {"v2i", 8},         {"v2f", 8},
    {"v2d", 16},     {"v3i", 12},   {"v3f", 12},           {"v3d", 24},
};

int32_t fixedSizeOf(const std::string& type) {
  for (const FixedSizeType& fixed : kFixedSizeTypes)
    if (type == fixed.name)
      return fixed.size;
  return -1;
}

// The library allocates a whole tile from the tile description, however little of it the data window
// covers. A tile larger than the image is legal (writers keep their tile size on small images), so only its
// area is bounded: by the image's own, or by a few megapixels on any image.
constexpr int64_t kFreeTilePixels = int64_t(1) << 22;

bool tileFits(int64_t width, int64_t height, int64_t dataPixels) {
  return KUtils::isReadableImageSize(width, height) && width * height <= std::max(dataPixels, kFreeTilePixels);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class HeaderScanner {
 public:
  HeaderScanner(std::FILE* file, long fileSize, const char* path) : file(file), fileSize(fileSize), path(path) {}

  uint32_t readUint32() {
    uint8_t bytes[4];
    readBytes(bytes, 4);
    return readLE32(bytes);
  }

  void readBytes(uint8_t* out, size_t count) {
    if (std::fread(out, 1, count, file) != count)
      fail("header ends early");
  }

  // A NUL-terminated name of at most maxLength characters; empty at the end of a header.
  std::string readName(size_t maxLength) {
    std::string name;
    for (;;) {
      const int c = std::fgetc(file);
      if (c == EOF)
        fail("header ends early");
      if (c == 0)
        return name;
      if (name.size() == maxLength)
        fail("attribute name too long");
      name.push_back(static_cast<char>(c));
    }
  }

  // Checks the size of every attribute of one header; the data window and tiles are kept.
  void scanHeader(size_t maxNameLength) {
    // The library keeps the last value of a name given twice, and this check would have looked at the first.
    std::set<std::string> names;
    for (;;) {
      const std::string name = readName(maxNameLength);
      if (name.empty())
        return;
      if (!names.insert(name).second)
        fail("attribute \"" + name + "\" appears twice");
      const std::string type = readName(maxNameLength);
      const int32_t size = static_cast<int32_t>(readUint32());
      const long position = std::ftell(file);
      if (size < 0 || size > fileSize - position)
        fail("attribute \"" + name + "\" runs past the end of the file");
      const int32_t fixedSize = fixedSizeOf(type);
      if (fixedSize >= 0 && size != fixedSize)
        fail("attribute \"" + name + "\" has a size its type does not have");
      if (type == "chlist") {
        checkChannelList(name, size, maxNameLength);
      } else if (type == "preview") {
        checkPreview(name, size);
      } else if (type == "stringvector") {
        checkStringVector(name, size);
      } else if (name == "dataWindow" && type == "box2i" && !haveDataWindow) {
        const int32_t minX = static_cast<int32_t>(readUint32()), minY = static_cast<int32_t>(readUint32());
        const int32_t maxX = static_cast<int32_t>(readUint32()), maxY = static_cast<int32_t>(readUint32());
        dataWidth = static_cast<int64_t>(maxX) - minX + 1;
        dataHeight = static_cast<int64_t>(maxY) - minY + 1;
        haveDataWindow = true;
      } else if (name == "tiles" && type == "tiledesc" && !haveTiles) {
        tileWidth = readUint32();
        tileHeight = readUint32();
        haveTiles = true;
        std::fseek(file, 1, SEEK_CUR);
      } else {
        std::fseek(file, size, SEEK_CUR);
      }
    }
  }

  // Channels, each a name and 16 bytes, up to an empty name that must end the value exactly.
  void checkChannelList(const std::string& name, int32_t size, size_t maxNameLength) {
    const long end = std::ftell(file) + size;
    for (;;) {
      if (std::ftell(file) >= end)
        fail("channel list \"" + name + "\" has no end within its size");
      if (readName(maxNameLength).empty())
        break;
      std::fseek(file, 16, SEEK_CUR);
    }
    if (std::ftell(file) != end)
      fail("channel list \"" + name + "\" does not end where its size says");
  }

  // A preview's pixels are allocated from its width and height: they must be what the size holds.
  void checkPreview(const std::string& name, int32_t size) {
    if (size < 8)
      fail("preview \"" + name + "\" is too small");
    const uint64_t width = readUint32(), height = readUint32();
    if (8 + 4 * width * height != static_cast<uint64_t>(size))
      fail("preview \"" + name + "\" does not hold its pixels");
    std::fseek(file, size - 8, SEEK_CUR);
  }

  // Each string's own size must stay within the value.
  void checkStringVector(const std::string& name, int32_t size) {
    int64_t left = size;
    while (left > 0) {
      if (left < 4)
        fail("string vector \"" + name + "\" is cut");
      const int32_t length = static_cast<int32_t>(readUint32());
      left -= 4;
      if (length < 0 || length > left)
        fail("string vector \"" + name + "\" runs past its size");
      std::fseek(file, length, SEEK_CUR);
      left -= length;
    }
  }

  [[noreturn]] void fail(const std::string& reason) const {
    throw Iex::InputExc("Cannot read image file \"" + std::string(path) + "\". " + reason + ".");
  }

  bool haveDataWindow = false, haveTiles = false;
  int64_t dataWidth = 0, dataHeight = 0;
  uint32_t tileWidth = 0, tileHeight = 0;

 private:
  std::FILE* file;
  long fileSize;
  const char* path;
};

}  // namespace

bool exrHeaderWithinLimits(const char* path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file)
    throw Iex::InputExc("Cannot open image file \"" + std::string(path) + "\". " + std::strerror(errno) + ".");
  std::fseek(file.get(), 0, SEEK_END);
  const long fileSize = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  HeaderScanner scanner(file.get(), fileSize, path);
  if (scanner.readUint32() != kMagic)
    return true;  // not OpenEXR: the library says so in its own words
  const uint32_t version = scanner.readUint32();
  // OpenEXR reads names of up to 255 characters whether or not the file sets its long-names flag.
  const size_t maxNameLength = 255;
  if (version & kMultiPartFlag) {
    // Headers follow one another until an empty one.
    for (int c = std::fgetc(file.get()); c != 0 && c != EOF; c = std::fgetc(file.get())) {
      std::ungetc(c, file.get());
      scanner.scanHeader(maxNameLength);
    }
  } else {
    scanner.scanHeader(maxNameLength);
  }
  // Every OpenEXR header has a data window; without one the library still sizes a tile buffer.
  if (!scanner.haveDataWindow || !KUtils::isReadableImageSize(scanner.dataWidth, scanner.dataHeight))
    return false;
  return !scanner.haveTiles || tileFits(scanner.tileWidth, scanner.tileHeight, scanner.dataWidth * scanner.dataHeight);
}
