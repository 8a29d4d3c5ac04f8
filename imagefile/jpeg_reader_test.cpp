#include "imagefile/jpeg_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/packed_row.h"
#include "imagefile/test_fixtures.h"

namespace {

using KUtils::Array2D;
using KUtils::RGB32Bmp;

// Flat areas survive compression at quality 100 within a step or two.
fixtures::JpegImage flatImage(int width, int height, int components, J_COLOR_SPACE space,
                              std::vector<uint8_t> pixel) {
  fixtures::JpegImage image;
  image.width = width, image.height = height, image.components = components, image.colorSpace = space;
  for (int i = 0; i < width * height; ++i)
    image.samples.insert(image.samples.end(), pixel.begin(), pixel.end());
  return image;
}

std::string writeFixture(const std::string& name, const fixtures::JpegImage& image) {
  const std::string path = fixtures::tempPath(name);
  EXPECT_TRUE(fixtures::writeJpeg(path, image));
  return path;
}

void expectNear(uint32_t actual, uint32_t expected) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = actual >> shift & 0xFF, e = expected >> shift & 0xFF;
    EXPECT_LE(std::abs(a - e), 2) << std::hex << actual << " against " << expected;
  }
}

TEST(JpegReader, GreyRgbAndCmykLoadAsPackedColours) {
  const struct {
    const char* name;
    fixtures::JpegImage jpeg;
    uint32_t argb;
    int channels;
  } cases[] = {
      {"grey", flatImage(16, 8, 1, JCS_GRAYSCALE, {100}), 0xFF646464, 1},
      {"rgb", flatImage(9, 17, 3, JCS_RGB, {200, 30, 90}), 0xFFC81E5A, 3},
      // Adobe CMYK stores 255 for no ink: each colour is its sample times black's over 255, opaque.
      {"cmyk", flatImage(8, 8, 4, JCS_CMYK, {10, 20, 30, 128}), 0xFF050A0F, 3},
      {"cmyk without black", flatImage(8, 8, 4, JCS_CMYK, {255, 200, 100, 255}), 0xFFFFC864, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFixture(std::string("jpeg-") + c.name + ".jpg", c.jpeg);
    Array2D<RGB32Bmp> sink;
    ImgInfo info;
    ASSERT_EQ(LoadJpegFile(path.c_str(), sink, &info).code(), 0);
    for (int y = 0; y < c.jpeg.height; ++y)
      for (int x = 0; x < c.jpeg.width; ++x)
        expectNear(sink.texel(x, y)->argb, c.argb);
    EXPECT_EQ(info.width, c.jpeg.width);
    EXPECT_EQ(info.height, c.jpeg.height);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.bitsPerPixel, 8 * c.channels);
    EXPECT_EQ(info.bytesPerPixel, 4 * c.channels);

    ImgInfo header;
    ASSERT_EQ(ReadJpegInfo(path.c_str(), header).code(), 0);
    EXPECT_EQ(header.width, c.jpeg.width);
    EXPECT_EQ(header.height, c.jpeg.height);
    EXPECT_EQ(header.channels, 4);
    EXPECT_EQ(header.bitsPerPixel, 128);
    EXPECT_EQ(header.bytesPerPixel, 16);
  }
}

// The library's own decode of the file into its plain grey or RGB samples, packed as 0xAARRGGBB.
std::vector<uint32_t> referenceDecode(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  jpeg_decompress_struct d;
  jpeg_error_mgr errors;
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, file);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  const int width = static_cast<int>(d.output_width);
  std::vector<uint8_t> samples(static_cast<std::size_t>(width) * d.output_components);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = samples.data();
    const std::size_t y = d.output_scanline;
    jpeg_read_scanlines(&d, &row, 1);
    packSampleRow(samples.data(), width, d.output_components, &pixels[y * width]);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(file);
  return pixels;
}

// Each sink gets exactly the library's pixels, whether the rows are decoded straight into its storage
// (whole chunks), partly so (rows crossing small chunks), or through a row buffer (a sink keeping no
// packed rows); arrays also get the range of exactly those pixels.
TEST(JpegReader, PixelsAreExactlyTheLibrarysWhicheverWayTheRowsReachTheSink) {
  const int width = 37, height = 29;
  for (const int components : {1, 3}) {
    SCOPED_TRACE(components);
    fixtures::JpegImage image = flatImage(width, height, components,
                                          components == 1 ? JCS_GRAYSCALE : JCS_RGB, std::vector<uint8_t>(components));
    for (std::size_t i = 0; i < image.samples.size(); ++i)
      image.samples[i] = static_cast<uint8_t>(i * 7 + (i * i) % 23);
    image.quality = 75;
    const std::string path = writeFixture("jpeg-exact.jpg", image);
    const std::vector<uint32_t> expected = referenceDecode(path);
    uint32_t low = 0xFFFFFFFF, high = 0;
    for (const uint32_t argb : expected)
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t mask = 0xFFu << shift;
        low = (argb & mask) < (low & mask) ? (low & ~mask) | (argb & mask) : low;
        high = (argb & mask) > (high & mask) ? (high & ~mask) | (argb & mask) : high;
      }

    Array2D<RGB32Bmp> whole;
    Array2D<RGB32Bmp, 4096> smallChunks;
    CheckedSink plain;
    ASSERT_EQ(LoadJpegFile(path.c_str(), whole, nullptr).code(), 0);
    ASSERT_EQ(LoadJpegFile(path.c_str(), smallChunks, nullptr).code(), 0);
    ASSERT_EQ(LoadJpegFile(path.c_str(), plain, nullptr).code(), 0);
    EXPECT_EQ(plain.argbPixels(), expected);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(whole.texel(x, y)->argb, expected[y * width + x]) << x << ", " << y;
        ASSERT_EQ(smallChunks.texel(x, y)->argb, expected[y * width + x]) << x << ", " << y;
      }
    KUtils::AColor minimum, maximum;
    for (KUtils::ImgBufferEx<RGB32Bmp>* array : {static_cast<KUtils::ImgBufferEx<RGB32Bmp>*>(&whole),
                                                 static_cast<KUtils::ImgBufferEx<RGB32Bmp>*>(&smallChunks)}) {
      array->getRange(minimum, maximum);
      EXPECT_EQ(minimum, KUtils::decodeARGB(low));
      EXPECT_EQ(maximum, KUtils::decodeARGB(high));
    }
  }
}

TEST(JpegReader, RowsRunFromTheTopDown) {
  fixtures::JpegImage image = flatImage(8, 16, 1, JCS_GRAYSCALE, {0});
  for (int x = 0; x < 8 * 8; ++x)
    image.samples[x] = 255;
  const std::string path = writeFixture("jpeg-top.jpg", image);
  Array2D<RGB32Bmp> sink;
  ASSERT_EQ(LoadJpegFile(path.c_str(), sink, nullptr).code(), 0);
  expectNear(sink.texel(3, 0)->argb, 0xFFFFFFFF);
  expectNear(sink.texel(3, 15)->argb, 0xFF000000);
}

// A 640 x 480 colour picture with detail in every block, as a photo has.
fixtures::JpegImage detailedPicture() {
  fixtures::JpegImage image = flatImage(640, 480, 3, JCS_RGB, {0, 0, 0});
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      uint8_t* pixel = &image.samples[(static_cast<std::size_t>(y) * image.width + x) * 3];
      pixel[0] = static_cast<uint8_t>(x * x / 7 + y * 3);
      pixel[1] = static_cast<uint8_t>((x ^ y) + (x * y) % 11);
      pixel[2] = static_cast<uint8_t>(x * y / 16);
    }
  image.quality = 90;
  return image;
}

std::vector<uint32_t> loadWhole(const std::string& path) {
  CheckedSink sink;
  EXPECT_EQ(LoadJpegFile(path.c_str(), sink, nullptr).code(), 0);
  return sink.argbPixels();
}

// An 8 x 8 grey picture whose progressive script never sends the last bit of its AC coefficients, as the standard
// allows.
fixtures::JpegImage picturePartlyRefined() {
  fixtures::JpegImage image = flatImage(8, 8, 1, JCS_GRAYSCALE, {0});
  for (int i = 0; i < 64; ++i)
    image.samples[i] = static_cast<uint8_t>(i * 37 % 251);
  image.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}};
  return image;
}

// Writers and transfers that drop a file's last bytes leave the scan whole: the picture loads as the full
// file does, and the library's warning of the early end goes to the error stream.
TEST(JpegReader, FileLackingOnlyItsEndMarkerLoadsWhole) {
  fixtures::JpegImage progressive = detailedPicture();
  progressive.progressive = true;
  const struct {
    const char* name;
    fixtures::JpegImage image;
  } cases[] = {
      {"baseline", detailedPicture()},
      {"progressive", progressive},
      {"progressive, its script leaving bits unsent", picturePartlyRefined()},
  };
  for (const auto& c : cases) {
    const std::string wholePath = writeFixture("jpeg-whole.jpg", c.image);
    const std::vector<uint32_t> whole = loadWhole(wholePath);
    for (const std::size_t dropped : {2, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", less its last " + std::to_string(dropped) + " bytes");
      std::vector<uint8_t> bytes = fixtures::readBytes(wholePath);
      ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
      ASSERT_EQ(bytes[bytes.size() - 1], 0xD9);
      bytes.resize(bytes.size() - dropped);
      const std::string path = fixtures::tempPath("jpeg-no-end-marker.jpg");
      fixtures::writeBytes(path, bytes);
      CheckedSink sink;
      ImgInfo info;
      testing::internal::CaptureStderr();
      const int code = LoadJpegFile(path.c_str(), sink, &info).code();
      EXPECT_NE(testing::internal::GetCapturedStderr().find("Premature end of JPEG file"), std::string::npos);
      ASSERT_EQ(code, 0);
      EXPECT_EQ(info.width, c.image.width);
      EXPECT_EQ(info.height, c.image.height);
      EXPECT_TRUE(sink.argbPixels() == whole);
    }
  }
}

// A progressive file's bytes up to the start of one of its scans: the scans before it are whole, and nothing tells
// the file from a whole one with a shorter script.
std::vector<uint8_t> cutWhereScanBegins(std::vector<uint8_t> bytes, std::size_t scan) {
  std::size_t found = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && found++ == scan) {
      bytes.resize(i);
      return bytes;
    }
  ADD_FAILURE() << "no scan " << scan;
  return bytes;
}

// Such a file loads as its scans give it, with the library's warning, as other readers load it. The library's
// simple progression sends a DC band of every component first, then bands and refinements in nine more scans.
TEST(JpegReader, ProgressiveFileCutWhereAScanBeginsLoadsItsScans) {
  fixtures::JpegImage image = detailedPicture();
  image.progressive = true;
  const std::vector<uint8_t> whole = fixtures::readBytes(writeFixture("jpeg-whole.jpg", image));
  for (const std::size_t scan : {1, 5, 9}) {
    SCOPED_TRACE(scan);
    const std::string path = fixtures::tempPath("jpeg-cut-at-scan.jpg");
    fixtures::writeBytes(path, cutWhereScanBegins(whole, scan));
    const std::vector<uint32_t> library = referenceDecode(path);
    CheckedSink sink;
    testing::internal::CaptureStderr();
    const int code = LoadJpegFile(path.c_str(), sink, nullptr).code();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Premature end of JPEG file"), std::string::npos);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(sink.argbPixels() == library);
  }
}

// Data that runs out before the last row is a read error, whether the file ends or the scan meets a
// marker early: the decode stops there, the rows before it stay, and nothing is said on the error stream.
// A progressive file is read whole before its first row, so a short one keeps no row.
TEST(JpegReader, DataRunningOutEarlyIsAReadErrorThatKeepsTheRowsBefore) {
  const auto keep = [](double share, std::vector<uint8_t> appended = {}) {
    return [=](std::vector<uint8_t> bytes) {
      bytes.resize(static_cast<std::size_t>(bytes.size() * share));
      bytes.insert(bytes.end(), appended.begin(), appended.end());
      return bytes;
    };
  };
  const auto dropLast = [](std::size_t count) {
    return [=](std::vector<uint8_t> bytes) {
      bytes.resize(bytes.size() - count);
      return bytes;
    };
  };
  // Up to the restart marker half way: every interval before it is whole, the file ends where the next begins.
  const auto cutAtMiddleRestart = [](std::vector<uint8_t> bytes) {
    std::vector<std::size_t> restarts;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7)
        restarts.push_back(i);
    bytes.resize(restarts.empty() ? 0 : restarts[restarts.size() / 2]);
    return bytes;
  };
  const std::vector<uint8_t> endMarker = {0xFF, 0xD9};
  enum Coding { baseline, progressive, restarts, arithmetic };
  const struct {
    const char* name;
    Coding coding;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
    bool rowsKept;
  } cases[] = {
      {"cut short", baseline, keep(2.0 / 3), true},
      {"scan meets the end marker early", baseline, keep(2.0 / 3, endMarker), true},
      {"last bytes of the scan lost before the end marker", baseline, keep(0.95, endMarker), true},
      {"the scan's last byte lost with the end marker", baseline, dropLast(3), true},
      {"cut where a restart interval ends", restarts, cutAtMiddleRestart, true},
      {"progressive, cut short", progressive, keep(2.0 / 3), false},
      {"progressive, last scan cut short", progressive, keep(0.95), false},
      {"progressive, last scan meets the end marker early", progressive, keep(0.95, endMarker), false},
      {"progressive, the last scan's last byte lost with the end marker", progressive, dropLast(3), false},
      // Arithmetic-coded data may end early by right, so its end cannot show whether rows are missing.
      {"arithmetic-coded, lacking only its end marker", arithmetic, dropLast(2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::JpegImage image = detailedPicture();
    image.progressive = c.coding == progressive;
    image.arithmetic = c.coding == arithmetic;
    image.restartInterval = c.coding == restarts ? 40 : 0;
    const std::string wholePath = writeFixture("jpeg-whole.jpg", image);
    const std::vector<uint32_t> whole = referenceDecode(wholePath);
    const std::string path = fixtures::tempPath("jpeg-damaged.jpg");
    fixtures::writeBytes(path, c.damage(fixtures::readBytes(wholePath)));
    Array2D<RGB32Bmp> sink;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadJpegFile(path.c_str(), sink, nullptr).code(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(!sink.isEmpty(), c.rowsKept);
    // The first rows lie well inside the kept bytes.
    for (int y = 0; c.rowsKept && y < 64; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(sink.texel(x, y)->argb, whole[y * 640 + x]) << x << ", " << y;
  }
}

TEST(JpegReader, PngFileIsRefusedWithoutTouchingTheSink) {
  fixtures::PngImage png;
  png.width = 1, png.height = 1, png.colorType = PNG_COLOR_TYPE_GRAY, png.rows = {1};
  const std::string path = fixtures::tempPath("jpeg-is-png.jpg");
  ASSERT_TRUE(fixtures::writePng(path, png));
  Array2D<RGB32Bmp> sink;
  ImgInfo info;
  EXPECT_EQ(LoadJpegFile(path.c_str(), sink, &info).code(), 3);
  EXPECT_TRUE(sink.isEmpty());
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(ReadJpegInfo(path.c_str(), info).code(), 3);
}

TEST(JpegReader, MissingFileGivesTheOpenError) {
  const std::string missing = fixtures::tempPath("jpeg-missing.jpg");
  Array2D<RGB32Bmp> sink;
  ImgInfo info;
  EXPECT_EQ(LoadJpegFile(missing.c_str(), sink, &info).code(), 1);
  EXPECT_EQ(ReadJpegInfo(missing.c_str(), info).code(), 1);
}

std::vector<uint8_t> validJpegBytes() {
  return fixtures::readBytes(writeFixture("jpeg-valid.jpg", flatImage(16, 16, 3, JCS_RGB, {1, 2, 3})));
}

std::size_t markerOffset(const std::vector<uint8_t>& jpeg, uint8_t marker) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
      return i;
  return jpeg.size();
}

// Sets a 16-bit field of the frame header (after the marker: length 0, precision 2, height 3, width 5).
std::vector<uint8_t> withFrameField(std::size_t field, uint16_t value) {
  std::vector<uint8_t> jpeg = validJpegBytes();
  const std::size_t at = markerOffset(jpeg, 0xC0) + 2 + field;
  jpeg[at] = static_cast<uint8_t>(value >> 8);
  jpeg[at + 1] = static_cast<uint8_t>(value);
  return jpeg;
}

std::vector<uint8_t> withFrameSize(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = withFrameField(3, height);
  const std::size_t at = markerOffset(jpeg, 0xC0) + 2 + 5;
  jpeg[at] = static_cast<uint8_t>(width >> 8);
  jpeg[at + 1] = static_cast<uint8_t>(width);
  return jpeg;
}

std::vector<uint8_t> withFrameByte(std::size_t field, uint8_t value) {
  std::vector<uint8_t> jpeg = validJpegBytes();
  jpeg[markerOffset(jpeg, 0xC0) + 2 + field] = value;
  return jpeg;
}

std::vector<uint8_t> cutAt(std::vector<uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Files built marker segment by marker segment. Every table is the smallest there is: one quantiser of 1,
// and Huffman tables of a single one-bit code, so that a sequential block takes two bits (a DC difference of
// 0 and an end of block) and a scan's data can be counted in blocks.
class JpegSegments {
 public:
  JpegSegments() { bytes.be16(0xFFD8); }

  JpegSegments& segment(unsigned marker, const std::vector<unsigned>& body) {
    bytes.u8(0xFF).u8(marker).be16(static_cast<unsigned>(body.size() + 2));
    for (const unsigned b : body)
      bytes.u8(b);
    return *this;
  }
  JpegSegments& quantiser() {
    std::vector<unsigned> body(65, 1);
    body[0] = 0;
    return segment(0xDB, body);
  }
  // A frame of 8-bit samples; each component is its id and its sampling factors (0xHV).
  JpegSegments& frame(unsigned marker, unsigned width, unsigned height, const std::vector<unsigned>& components) {
    std::vector<unsigned> body = {8, height >> 8, height & 0xFF, width >> 8, width & 0xFF,
                                  static_cast<unsigned>(components.size())};
    for (const unsigned c : components)
      body.insert(body.end(), {c >> 8, c & 0xFF, 0});
    return segment(marker, body);
  }
  // Table 0 of a class (0 DC, 1 AC) with one code of one bit for the symbol.
  JpegSegments& oneCodeTable(unsigned tableClass, unsigned symbol) {
    std::vector<unsigned> body(17, 0);
    body[0] = tableClass << 4, body[1] = 1;
    body.push_back(symbol);
    return segment(0xC4, body);
  }
  JpegSegments& scan(const std::vector<unsigned>& components, unsigned firstBand = 0, unsigned lastBand = 63) {
    std::vector<unsigned> body = {static_cast<unsigned>(components.size())};
    for (const unsigned id : components)
      body.insert(body.end(), {id, 0});
    body.insert(body.end(), {firstBand, lastBand, 0});
    return segment(0xDA, body);
  }
  JpegSegments& data(std::size_t count, unsigned value) {
    bytes.fill(count, value);
    return *this;
  }
  std::vector<uint8_t> end() {
    bytes.be16(0xFFD9);
    return bytes.data();
  }

  ByteFixture bytes;
};

// Restart intervals of 65535 blocks whose segments hold no data: each restart marker stands for
// half a megapixel the library would make up.
std::vector<uint8_t> emptyRestartSegments() {
  JpegSegments jpeg;
  jpeg.quantiser().segment(0xDD, {0xFF, 0xFF}).frame(0xC0, 4096, 4096, {0x111}).oneCodeTable(0, 0).oneCodeTable(1, 0);
  jpeg.scan({1});
  for (unsigned i = 0; i < 5; ++i)
    jpeg.bytes.u8(0xFF).u8(0xD0 + i);
  return jpeg.end();
}

// Refused files leave the sink without storage: nothing is allocated before the first row is decoded.
TEST(JpegReader, HostileFilesAreRefused) {
  const std::vector<uint8_t> valid = validJpegBytes();
  // Kept as fuzz/corpus/jpeg/crash-scan-ends-at-marker.jpg: a 16000 x 16000 grey frame whose scan holds four
  // blocks before the end of image. It loaded as a whole image of made-up rows: 6.4 s and 4.0 GB into a
  // float array.
  const std::vector<uint8_t> scanEndsAtMarker =
      ByteFixture()
          .hex("ffd8ffdb00430001010101010101010101010101010101010101010101010101010101010101010101010101010101010101"
               "010101010101010101010101010101010101010101ffc0000b083e803e8001011100ffc400140001000000000000000000000000"
               "00000000ffc40014100100000000000000000000000000000000ffda0008010100003f0000ffd9")
          .data();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {
      {"width zero", withFrameField(5, 0), 3},
      {"height zero", withFrameField(3, 0), 3},
      {"area beyond the limit", withFrameSize(65535, 65535), 3},
      {"precision 3", withFrameByte(2, 3), 3},
      {"no components", withFrameByte(7, 0), 3},
      {"frame length past the end", withFrameField(0, 0xFFFF), 3},
      {"table length past the end", [] {
         std::vector<uint8_t> jpeg = validJpegBytes();
         const std::size_t dht = markerOffset(jpeg, 0xC4);
         jpeg[dht + 2] = 0xFF, jpeg[dht + 3] = 0xFF;
         return jpeg;
       }(), 3},
      {"cut inside the frame header", cutAt(valid, markerOffset(valid, 0xC0) + 6), 2},
      {"start of image only", cutAt(valid, 2), 2},
      {"cut right after the scan header", cutAt(valid, markerOffset(valid, 0xDA) + 14), 2},
      {"empty", {}, 3},
      // A fuzzer's find, kept as fuzz/corpus/jpeg/crash-cmyk-frame-without-data.jpg: a CMYK frame of 15085 x 11777
      // and a scan header with no entropy data. Loaded into a float array it pre-faulted 2.2 GB and then decoded
      // millions of made-up rows.
      {"crash-cmyk-frame-without-data.jpg",
       ByteFixture()
           .hex("ffd8ffdb00430003020203020203030303040303040508010000000000000006080c0a0c0c0b0a0b0b0d0e12100d762f31010b"
                "1001da1113141515150c0f171816141812141514ffc00014082e013aed044311004d11005911004b1100ffda000e0443004d00"
                "59004b00")
           .data(),
       2},
      {"crash-scan-ends-at-marker.jpg", scanEndsAtMarker, 2},
      // The same without its end marker: the file's end is no reason to make up the frame either.
      {"frame of four blocks lacking its end marker", cutAt(scanEndsAtMarker, scanEndsAtMarker.size() - 2), 2},
      // Kept as fuzz/corpus/jpeg/crash-progressive-scan-ends-at-marker.jpg: the same frame, progressive, its DC
      // scan four blocks long: 4.5 GB of made-up rows.
      {"crash-progressive-scan-ends-at-marker.jpg",
       ByteFixture()
           .hex("ffd8ffdb00430001010101010101010101010101010101010101010101010101010101010101010101010101010101010101"
                "010101010101010101010101010101010101010101ffc2000b083e803e8001011100ffc400140001000000000000000000000000"
                "00000000ffda000801010000000000ffd9")
           .data(),
       2},
      {"restart segments without data", emptyRestartSegments(), 2},
      {"scan meets a table before its last block",
       JpegSegments().quantiser().frame(0xC0, 4096, 4096, {0x111}).oneCodeTable(0, 0).oneCodeTable(1, 0).scan({1})
           .data(64, 0).oneCodeTable(1, 0).end(),
       2},
      // Only the chroma scans of a three-scan frame: every luma sample would be made up, without a warning.
      {"no scan for a component",
       JpegSegments().quantiser().frame(0xC1, 4096, 4096, {0x144, 0x211, 0x311}).oneCodeTable(0, 0)
           .oneCodeTable(1, 0).scan({2}).data(128 * 128 * 2 / 8, 0).scan({3}).data(128 * 128 * 2 / 8, 0).end(),
       2},
      // Runs of 32767 empty blocks in an AC band, one 15-bit code each, with no DC band before them: the library
      // only warns and decodes the whole frame of them.
      {"AC band before any DC band",
       JpegSegments().quantiser().frame(0xC2, 4096, 4096, {0x111}).oneCodeTable(1, 0xE0).scan({1}, 1, 63)
           .data(16, 0xFF).end(),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = fixtures::tempPath(std::string("jpeg-hostile-") + c.name + ".jpg");
    fixtures::writeBytes(path, c.bytes);
    Array2D<KUtils::AColorBmp> sink;
    ImgInfo info;
    EXPECT_EQ(LoadJpegFile(path.c_str(), sink, &info).code(), c.code);
    EXPECT_TRUE(sink.isEmpty());
  }
}

TEST(JpegReader, OversizedHeaderIsRefusedByTheInfoToo) {
  const std::string path = fixtures::tempPath("jpeg-hostile-info.jpg");
  fixtures::writeBytes(path, withFrameSize(65535, 65535));
  ImgInfo info;
  EXPECT_EQ(ReadJpegInfo(path.c_str(), info).code(), 3);
  fixtures::writeBytes(path, withFrameField(5, 0));
  EXPECT_EQ(ReadJpegInfo(path.c_str(), info).code(), 3);
}

}  // namespace
