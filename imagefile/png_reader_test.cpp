#include "imagefile/png_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/test_fixtures.h"
#include "runtime/test_allocation_hooks.h"

namespace {

using KUtils::AColor;
using KUtils::Array2D;
using KUtils::AColorBmp;
using KUtils::RGB32Bmp;

std::string writeFixture(const std::string& name, const fixtures::PngImage& image) {
  const std::string path = fixtures::tempPath(name);
  EXPECT_TRUE(fixtures::writePng(path, image));
  return path;
}

fixtures::PngImage image(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows) {
  fixtures::PngImage result;
  result.width = width, result.height = height, result.colorType = colorType, result.bitDepth = bitDepth;
  result.rows = std::move(rows);
  return result;
}

struct InfoFields {
  int width, height, bitsPerPixel, channels, bytesPerPixel;
};

void expectInfo(const ImgInfo& info, const InfoFields& expected) {
  EXPECT_EQ(info.width, expected.width);
  EXPECT_EQ(info.height, expected.height);
  EXPECT_EQ(info.bitsPerPixel, expected.bitsPerPixel);
  EXPECT_EQ(info.channels, expected.channels);
  EXPECT_EQ(info.bytesPerPixel, expected.bytesPerPixel);
  EXPECT_EQ(info.dataWindow.width, 0);
  EXPECT_EQ(info.displayWindow.width, 0);
}

struct EightBitCase {
  const char* name;
  fixtures::PngImage png;
  std::vector<uint32_t> argb;  // row by row
  InfoFields loaded;
  int infoCode;
  InfoFields header;
};

fixtures::PngImage palette4Bit(bool transparent) {
  fixtures::PngImage png = image(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20});
  png.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  if (transparent)
    png.transparency = {255, 128, 0};
  return png;
}

TEST(PngReader, EightBitImagesLoadAsPackedColours) {
  const EightBitCase cases[] = {
      {"grey8", image(2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 17, 128}),
       {0xFF000000, 0xFFFFFFFF, 0xFF111111, 0xFF808080}, {2, 2, 8, 1, 1}, 0, {2, 2, 8, 1, 1}},
      {"rgb8", image(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0}), {0xFF010203, 0xFFFA8000},
       {2, 1, 24, 3, 3}, 0, {2, 1, 24, 3, 3}},
      {"rgba8", image(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 255, 0, 0, 128}), {0x04010203, 0x80FF0000},
       {2, 1, 32, 4, 4}, 0, {2, 1, 32, 4, 4}},
      {"grey1", image(10, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x40}),
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
        0xFF000000, 0xFFFFFFFF},
       {10, 1, 8, 1, 1}, 0, {10, 1, 1, 1, 0}},
      {"palette4", palette4Bit(false), {0xFF0A141E, 0xFF28323C, 0xFF46505A}, {3, 1, 24, 3, 3}, 5, {}},
      {"palette4 transparent", palette4Bit(true), {0xFF0A141E, 0x8028323C, 0x0046505A}, {3, 1, 32, 4, 4}, 5, {}},
  };
  for (const EightBitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFixture(std::string("png-") + c.name + ".png", c.png);
    Array2D<RGB32Bmp> sink;
    ImgInfo info;
    KUtils::ErrorChain result = LoadPngFile(path.c_str(), sink, &info);
    ASSERT_EQ(result.code(), 0);
    for (int y = 0; y < c.png.height; ++y)
      for (int x = 0; x < c.png.width; ++x)
        EXPECT_EQ(sink.texel(x, y)->argb, c.argb[y * c.png.width + x]) << x << "," << y;
    expectInfo(info, c.loaded);
    ImgInfo header;
    EXPECT_EQ(ReadPngInfo(path.c_str(), header).code(), c.infoCode);
    if (c.infoCode == 0)
      expectInfo(header, c.header);
  }
}

TEST(PngReader, SixteenBitImagesLoadAsFloats) {
  const struct {
    const char* name;
    fixtures::PngImage png;
    AColor first, second;
    InfoFields fields;
  } cases[] = {
      {"grey16", image(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xFF, 0xFF, 0x80, 0x00}), AColor(1, 1, 1, 1),
       AColor(32768 / 65535.0f, 32768 / 65535.0f, 32768 / 65535.0f, 1), {2, 1, 16, 1, 2}},
      {"rgb16", image(2, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0, 0, 0, 1, 0x12, 0x34, 0, 0, 0xFF, 0xFE}),
       AColor(1, 0, 1 / 65535.0f, 1), AColor(0x1234 / 65535.0f, 0, 0xFFFE / 65535.0f, 1), {2, 1, 48, 3, 6}},
      {"rgba16", image(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0,  //
                                                            1, 0, 2, 0, 3, 0, 0, 0}),
       AColor(0, 1, 0, 32768 / 65535.0f), AColor(256 / 65535.0f, 512 / 65535.0f, 768 / 65535.0f, 0),
       {1, 2, 64, 4, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFixture(std::string("png-") + c.name + ".png", c.png);
    Array2D<AColorBmp> sink;
    ImgInfo info;
    ASSERT_EQ(LoadPngFile(path.c_str(), sink, &info).code(), 0);
    const bool wide = c.png.width == 2;
    EXPECT_EQ(sink.texel(0, 0)->getColor(), c.first);
    EXPECT_EQ(sink.texel(wide ? 1 : 0, wide ? 0 : 1)->getColor(), c.second);
    expectInfo(info, c.fields);
    ImgInfo header;
    ASSERT_EQ(ReadPngInfo(path.c_str(), header).code(), 0);
    expectInfo(header, c.fields);
  }
}

// Every 16-bit sample reads exactly as value / 65535, not as value times a rounded reciprocal.
TEST(PngReader, EverySixteenBitSampleDecodesExactly) {
  std::vector<uint8_t> rows;
  for (uint32_t v = 0; v < 65536; ++v)
    rows.insert(rows.end(), {uint8_t(v >> 8), uint8_t(v)});
  Array2D<AColorBmp> sink;
  ASSERT_EQ(LoadPngFile(writeFixture("png-every16.png", image(256, 256, PNG_COLOR_TYPE_GRAY, 16, rows)).c_str(), sink,
                        nullptr)
                .code(),
            0);
  for (uint32_t v = 0; v < 65536; ++v)
    ASSERT_EQ(sink.texel(int(v % 256), int(v / 256))->r, float(v) / 65535.0f) << v;
}

TEST(PngReader, InterlacedImageLoadsWhole) {
  std::vector<uint8_t> rows;
  for (int i = 0; i < 9 * 9; ++i)
    rows.push_back(static_cast<uint8_t>(i * 3));
  fixtures::PngImage png = image(9, 9, PNG_COLOR_TYPE_GRAY, 8, rows);
  png.interlaced = true;
  const std::string path = writeFixture("png-interlaced.png", png);
  Array2D<RGB32Bmp> sink;
  ASSERT_EQ(LoadPngFile(path.c_str(), sink, nullptr).code(), 0);
  for (int i = 0; i < 81; ++i)
    EXPECT_EQ(sink.texel(i % 9, i / 9)->argb, 0xFF000000u | uint32_t(i * 3) * 0x10101u);
}

TEST(PngReader, GreyWithAlphaIsRefused) {
  const std::string path =
      writeFixture("png-grey-alpha.png", image(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20}));
  Array2D<RGB32Bmp> sink;
  ImgInfo info;
  EXPECT_EQ(LoadPngFile(path.c_str(), sink, &info).code(), 5);
  EXPECT_EQ(ReadPngInfo(path.c_str(), info).code(), 5);
  EXPECT_TRUE(sink.isEmpty());
}

TEST(PngReader, MissingFileGivesTheOpenError) {
  Array2D<RGB32Bmp> sink;
  ImgInfo info;
  const std::string missing = fixtures::tempPath("png-missing.png");
  EXPECT_EQ(LoadPngFile(missing.c_str(), sink, &info).code(), 1);
  EXPECT_EQ(ReadPngInfo(missing.c_str(), info).code(), 1);
}

// A valid 4 x 4 RGB image whose bytes the hostile cases below damage.
std::vector<uint8_t> validPngBytes() {
  std::vector<uint8_t> rows(4 * 4 * 3);
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i] = static_cast<uint8_t>(i * 7);
  return fixtures::readBytes(writeFixture("png-valid.png", image(4, 4, PNG_COLOR_TYPE_RGB, 8, rows)));
}

std::size_t chunkOffset(const std::vector<uint8_t>& png, const char* type) {
  for (std::size_t i = 8; i + 8 <= png.size();) {
    if (std::memcmp(&png[i + 4], type, 4) == 0)
      return i;
    const std::size_t length = std::size_t(png[i]) << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
    i += 12 + length;
  }
  return png.size();
}

void put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Sets an IHDR field and mends the chunk's checksum, so that only the value itself is hostile.
std::vector<uint8_t> withHeaderField(std::size_t fieldOffset, uint32_t value, int width = 4) {
  std::vector<uint8_t> png = validPngBytes();
  const std::size_t ihdr = chunkOffset(png, "IHDR");
  if (width == 1)
    png[ihdr + 8 + fieldOffset] = static_cast<uint8_t>(value);
  else
    put32(png, ihdr + 8 + fieldOffset, value);
  put32(png, ihdr + 8 + 13, static_cast<uint32_t>(crc32(0, &png[ihdr + 4], 17)));
  return png;
}

std::vector<uint8_t> withBrokenIdatChecksum() {
  std::vector<uint8_t> png = validPngBytes();
  const std::size_t idat = chunkOffset(png, "IDAT");
  const std::size_t length = std::size_t(png[idat + 2]) << 8 | png[idat + 3];
  png[idat + 8 + length] ^= 0xFF;
  return png;
}

std::vector<uint8_t> cutAt(std::vector<uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> withIdatLength(uint32_t length) {
  std::vector<uint8_t> png = validPngBytes();
  put32(png, chunkOffset(png, "IDAT"), length);
  return png;
}

// A chunk as a file stores it: the data's length, the type, the data and the checksum of type and data.
std::vector<uint8_t> pngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk(4);
  put32(chunk, 0, static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  chunk.resize(chunk.size() + 4);
  put32(chunk, chunk.size() - 4, static_cast<uint32_t>(crc32(0, &chunk[4], static_cast<uInt>(4 + data.size()))));
  return chunk;
}

// The signature and a header chunk: the start of every file built by hand below.
ByteFixture pngStart(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced) {
  std::vector<uint8_t> header(13);
  put32(header, 0, width);
  put32(header, 4, height);
  header[8] = static_cast<uint8_t>(bitDepth);
  header[9] = static_cast<uint8_t>(colorType);
  header[12] = interlaced ? 1 : 0;
  return ByteFixture().bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}).append(pngChunk("IHDR", header));
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9), Z_OK);
  packed.resize(size);
  return packed;
}

// A 1 x 1 grey image whose next chunk declares 2^31 - 1 bytes of data and holds three.
std::vector<uint8_t> chunkLongerThanTheFile(const char* type) {
  return pngStart(1, 1, 8, PNG_COLOR_TYPE_GRAY, false).be32(0x7FFFFFFF).text(type).bytes({'a', 0, 0}).data();
}

// An interlaced 16384 x 16384 RGBA16 image (2 GiB of samples) whose image data holds the first pass only:
// 2048 rows of 2048 pixels, each row a filter byte and 16384 bytes of zeros.
std::vector<uint8_t> interlacedFirstPassOnly() {
  return pngStart(16384, 16384, 16, PNG_COLOR_TYPE_RGB_ALPHA, true)
      .append(pngChunk("IDAT", deflated(std::vector<uint8_t>(2048 * (1 + 2048 * 8)))))
      .append(pngChunk("IEND", {}))
      .data();
}

TEST(PngReader, HostileFilesGiveTheFormatError) {
  const std::vector<uint8_t> valid = validPngBytes();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"width zero", withHeaderField(0, 0)},
      {"height zero", withHeaderField(4, 0)},
      {"width negative", withHeaderField(0, 0x80000000u)},
      {"70000 square", withHeaderField(4, 70000)},
      {"side beyond the limit", withHeaderField(0, 65537)},
      {"area beyond the limit", withHeaderField(0, 0x10000000u / 4 + 1)},
      {"bit depth 3", withHeaderField(8, 3, 1)},
      {"colour type 7", withHeaderField(9, 7, 1)},
      {"palette without PLTE", withHeaderField(9, 3, 1)},
      {"broken IDAT checksum", withBrokenIdatChecksum()},
      {"IDAT length past the end", withIdatLength(0x7FFFFFFF)},
      {"cut inside IDAT", cutAt(valid, chunkOffset(valid, "IDAT") + 12)},
      {"cut before IEND", cutAt(valid, chunkOffset(valid, "IEND"))},
      {"cut inside IHDR", cutAt(valid, 20)},
      {"signature only", cutAt(valid, 8)},
      {"signature cut", cutAt(valid, 5)},
      {"empty", {}},
      // Kept as fuzz/corpus/png/crash-text-chunk-longer-than-the-file.png: 44 bytes whose tEXt chunk declares
      // 2^31 - 1 bytes; libpng only warned, then allocated and cleared 2 GB before the read failed.
      {"crash-text-chunk-longer-than-the-file.png",
       ByteFixture()
           .hex("89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b557fffffff74455874610062")
           .data()},
      {"zTXt declaring 2^31 - 1 bytes", chunkLongerThanTheFile("zTXt")},
      // Kept as fuzz/corpus/png/crash-interlaced-buffer-before-its-data.png: an interlaced 16384 x 16384 RGBA16
      // image holding 12 bytes of image data asked for its whole 2 GiB buffer before reading any.
      {"crash-interlaced-buffer-before-its-data.png",
       ByteFixture()
           .hex("89504e470d0a1a0a0000000d49484452000040000000400010060000018e5ffc510000000c4944415478da6360a03d00000064"
                "0001b899ef990000000049454e44ae426082")
           .data()},
      {"interlaced 16384 square holding its first pass", interlacedFirstPassOnly()},
      // Kept as fuzz/corpus/png/crash-storage-before-the-data-for-it.png: a 65536 x 4096 RGBA16 image (2 GiB of
      // samples) holding its first row only, 531 bytes of deflated zeros, made storage for the whole image (4 GiB
      // of float colours) once that row was read.
      {"crash-storage-before-the-data-for-it.png",
       ByteFixture()
           .hex("89504e470d0a1a0a0000000d4948445200010000000010001006000000976070f0000002134944415478daedc18100000000c3a0"
                "f9531fe1025501")
           .fill(507, 0)
           .hex("1c0300790001182b796b0000000049454e44ae426082")
           .data()},
  };
  // No hostile file needs a large buffer: from 256 MiB on, the reader's own allocations fail as on a machine
  // without the memory, and so does storage for more than 2^26 pixels in the sink (code 4), so a file that still
  // asks for either shows here.
  testAllocation::refusedBytes = std::size_t(256) << 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = fixtures::tempPath(std::string("png-hostile-") + c.name + ".png");
    fixtures::writeBytes(path, c.bytes);
    CheckedSink sink;
    ImgInfo info;
    EXPECT_EQ(LoadPngFile(path.c_str(), sink, &info).code(), 3);
    EXPECT_EQ(info.width, 0);
  }
  testAllocation::refusedBytes = 0;
}

// libpng meets a chunk's length before its data, and would allocate and clear that many bytes after a mere
// warning: the reader refuses a length the rest of the file cannot hold as the chunk header is read.
TEST(PngReader, ChunkLongerThanTheFileIsRefusedAtItsHeader) {
  for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
    SCOPED_TRACE(type);
    const std::string path = fixtures::tempPath("png-long-chunk.png");
    fixtures::writeBytes(path, chunkLongerThanTheFile(type));
    testing::internal::CaptureStderr();
    ImgInfo info;
    EXPECT_EQ(ReadPngInfo(path.c_str(), info).code(), 3);
    Array2D<RGB32Bmp> sink;
    EXPECT_EQ(LoadPngFile(path.c_str(), sink, nullptr).code(), 3);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("chunk longer than the file"), std::string::npos) << report;
    EXPECT_EQ(report.find("chunk data is too large"), std::string::npos) << report;
  }
}

// Bytes of an image's data before deflate: each row (of each pass, when interlaced), a filter byte and the pixels.
std::size_t imageDataBytes(uint32_t width, uint32_t height, std::size_t bytesPerPixel, bool interlaced) {
  if (!interlaced)
    return height * (1 + width * bytesPerPixel);
  std::size_t total = 0;
  for (int pass = 0; pass < 7; ++pass)
    if (PNG_PASS_COLS(width, pass) != 0)
      total += PNG_PASS_ROWS(height, pass) * (1 + PNG_PASS_COLS(width, pass) * bytesPerPixel);
  return total;
}

// The image data is checked against deflate's bound before storage is made for it: a valid file packed about as
// tightly as deflate can (all zeros, 1027 to 1) still loads, interlaced or not.
TEST(PngReader, ImagePackedAsTightlyAsDeflateCanLoads) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    const std::vector<uint8_t> png = pngStart(1024, 1024, 16, PNG_COLOR_TYPE_RGB_ALPHA, interlaced)
                                         .append(pngChunk("IDAT", deflated(std::vector<uint8_t>(
                                                                      imageDataBytes(1024, 1024, 8, interlaced)))))
                                         .append(pngChunk("IEND", {}))
                                         .data();
    ASSERT_LT(png.size() * 1020, 1024u * 1024u * 8u);
    const std::string path = fixtures::tempPath("png-tight.png");
    fixtures::writeBytes(path, png);
    Array2D<AColorBmp> sink;
    ASSERT_EQ(LoadPngFile(path.c_str(), sink, nullptr).code(), 0);
    EXPECT_EQ(sink.texel(0, 0)->getColor(), AColor(0, 0, 0, 0));
    EXPECT_EQ(sink.texel(1023, 1023)->getColor(), AColor(0, 0, 0, 0));
  }
}

// A copy of the file whose image data is its first IDAT cut to `length` bytes, followed by IEND.
std::vector<uint8_t> withImageDataCutTo(const std::vector<uint8_t>& png, uint32_t length) {
  const std::size_t idat = chunkOffset(png, "IDAT");
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(idat + 8 + length));
  put32(cut, idat, length);
  cut.resize(cut.size() + 4);
  put32(cut, cut.size() - 4, static_cast<uint32_t>(crc32(0, &cut[idat + 4], 4 + length)));
  const uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  cut.insert(cut.end(), std::begin(end), std::end(end));
  return cut;
}

std::vector<uint8_t> largeImage(bool interlaced) {
  fixtures::PngImage png = image(1024, 1024, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(1024 * 1024 * 3));
  uint32_t noise = 1;  // samples deflate cannot pack: every byte of data holds about a byte of image
  for (uint8_t& sample : png.rows)
    sample = static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
  png.interlaced = interlaced;
  return fixtures::readBytes(writeFixture("png-large.png", png));
}

// Storage is made once the first complete row is read, after every pass of an interlaced image: a file
// whose image data ends before that gets none.
TEST(PngReader, ImageDataEndingBeforeTheFirstRowGetsNoStorage) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"half a row", withImageDataCutTo(largeImage(false), 100)},
      {"the first passes of an interlaced image", withImageDataCutTo(largeImage(true), 20000)},
      // Kept as fuzz/corpus/png/crash-image-data-without-rows.png: 16000 x 16000 RGBA whose data holds half a
      // row; storage for the whole image (4 GB of float colours) was made, and kept after the read failed.
      {"crash-image-data-without-rows.png",
       ByteFixture()
           .hex("89504e470d0a1a0a0000000d4948445200003e8000003e800806000000417edfde000000354944415478daedc13101000000c2a0"
                "f54fed630ca0000000000000000000000000000000000000000000000000000000000000006e7d010001927a284a000000004945"
                "4e44ae426082")
           .data()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = fixtures::tempPath("png-short-data.png");
    fixtures::writeBytes(path, c.bytes);
    CheckedSink sink;
    testing::internal::CaptureStderr();  // libpng's own report of the missing data
    EXPECT_EQ(LoadPngFile(path.c_str(), sink, nullptr).code(), 3);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sink.allocated());
  }
}

TEST(PngReader, DamagedHeaderIsRefusedByTheInfoToo) {
  const std::vector<uint8_t> cases[] = {withHeaderField(0, 0), withHeaderField(4, 70000), cutAt(validPngBytes(), 5)};
  for (const std::vector<uint8_t>& bytes : cases) {
    const std::string path = fixtures::tempPath("png-hostile-info.png");
    fixtures::writeBytes(path, bytes);
    ImgInfo info;
    EXPECT_EQ(ReadPngInfo(path.c_str(), info).code(), 3);
  }
}

}  // namespace
