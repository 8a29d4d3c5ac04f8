/*
 * Table-driven detection tests: each case is checked in memory, padded with zeros to
 * detectionBytes as detectImageFileTypeInBytes requires, and again through a temp file holding
 * only its own bytes, so both entry points must agree. Small header builders and `with`, which
 * changes one byte of a copy, produce the near misses.
 */
#include "imagefile/format_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagefile/test_fixtures.h"

namespace {

struct DetectionCase {
  const char* name;
  std::vector<uint8_t> bytes;
  ImageFileType type;
};

// Pads with zeros, or truncates when size is smaller, which the "psd 25 bytes" case relies on.
std::vector<uint8_t> padded(std::vector<uint8_t> bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

// A Targa header: image type 2, 16 x 8 pixels, 24 bits per pixel.
std::vector<uint8_t> targaHeader() {
  std::vector<uint8_t> h(18, 0);
  h[2] = 2, h[12] = 16, h[14] = 8, h[16] = 24;
  return h;
}

// A PSD header: version 1, 3 channels, 20 x 10 pixels, depth 8, RGB.
std::vector<uint8_t> psdHeader() {
  // Fields as the detector reads them, big-endian: version at 4, channels at 12, height at 14,
  // width at 18, depth at 22, mode at 24.
  std::vector<uint8_t> h = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3,
                            0,   0,   0,   10,  0, 0, 0, 20, 0, 8, 0, 3};
  return h;
}

std::vector<uint8_t> with(std::vector<uint8_t> bytes, std::size_t offset, uint8_t value) {
  bytes[offset] = value;
  return bytes;
}

TEST(FormatDetection, MagicNumbersAndPlausibleHeaders) {
  // Worked cases: "targa negative height" sets byte 15 to 0x80, so the height is 0x8008, negative
  // as int16; "psd width 30001" sets bytes 20 and 21 to 0x75 0x31, which is 30001, one past the
  // limit; "png signature cut" has 7 bytes, so the eighth compared byte is a padding zero; "17
  // bytes" and "psd 25 bytes" fall one short of the 18 and 26 needed.
  const DetectionCase cases[] = {
      {"png", padded({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8), IMAGE_FILE_PNG},
      {"png signature cut", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, IMAGE_FILE_UNKNOWN},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, IMAGE_FILE_JPEG},
      {"jpeg C0", {0xFF, 0xD8, 0xFF, 0xC0}, IMAGE_FILE_JPEG},
      {"not jpeg", {0xFF, 0xD8, 0xFF, 0x10}, IMAGE_FILE_UNKNOWN},
      {"bmp", {'B', 'M'}, IMAGE_FILE_BMP},
      {"exr", {0x76, 0x2F, 0x31, 0x01}, IMAGE_FILE_EXR},
      {"hdr", {'#', '?', 'R', 'A'}, IMAGE_FILE_HDR},
      {"sgi", {0x01, 0xDA}, IMAGE_FILE_SGI},
      {"pic", {0x53, 0x80, 0xF6, 0x34}, IMAGE_FILE_PIC},
      {"tiff little", {'I', 'I', 0x2A, 0x00}, IMAGE_FILE_TIFF},
      {"tiff big", {'M', 'M', 0x00, 0x2A}, IMAGE_FILE_TIFF},
      {"17 bytes", std::vector<uint8_t>(17, 0), IMAGE_FILE_UNKNOWN},
      {"targa", targaHeader(), IMAGE_FILE_TGA},
      {"targa 16 bits", with(targaHeader(), 16, 16), IMAGE_FILE_TGA},
      {"targa 4 bits", with(targaHeader(), 16, 4), IMAGE_FILE_TGA},
      {"targa 12 bits", with(targaHeader(), 16, 12), IMAGE_FILE_UNKNOWN},
      {"targa type 4", with(targaHeader(), 2, 4), IMAGE_FILE_UNKNOWN},
      {"targa width 0", with(targaHeader(), 12, 0), IMAGE_FILE_UNKNOWN},
      {"targa negative height", with(targaHeader(), 15, 0x80), IMAGE_FILE_UNKNOWN},
      {"psd", psdHeader(), IMAGE_FILE_PSD},
      {"psd 25 bytes", padded(psdHeader(), 25), IMAGE_FILE_UNKNOWN},
      {"psd reversed", with(with(with(with(psdHeader(), 0, 'S'), 1, 'P'), 2, 'B'), 3, '8'), IMAGE_FILE_UNKNOWN},
      {"psd version 2", with(psdHeader(), 5, 2), IMAGE_FILE_UNKNOWN},
      {"psd 57 channels", with(psdHeader(), 13, 57), IMAGE_FILE_UNKNOWN},
      {"psd height 0", with(psdHeader(), 17, 0), IMAGE_FILE_UNKNOWN},
      {"psd width 30001", with(with(psdHeader(), 20, 0x75), 21, 0x31), IMAGE_FILE_UNKNOWN},
      {"psd width 30000", with(with(psdHeader(), 20, 0x75), 21, 0x30), IMAGE_FILE_PSD},
      {"psd depth 4", with(psdHeader(), 23, 4), IMAGE_FILE_UNKNOWN},
      {"psd mode 5", with(psdHeader(), 25, 5), IMAGE_FILE_UNKNOWN},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 't', 'e', 'x', 't', ' ', 'f', 'i', 'l',
                'e', ' ', 'h', 'e', 'r', 'e'},
       IMAGE_FILE_UNKNOWN},
  };
  for (const DetectionCase& c : cases) {
    // The buffer is padded but the real size is passed as the count, so the length guards see the
    // true length.
    const std::vector<uint8_t> buffer = padded(c.bytes, detectionBytes);
    EXPECT_EQ(detectImageFileTypeInBytes(buffer.data(), c.bytes.size()), c.type) << c.name;
    const std::string path = fixtures::tempPath(std::string("detect-") + c.name);
    fixtures::writeBytes(path, c.bytes);
    EXPECT_EQ(DetectImageFileType(path.c_str()), c.type) << c.name;
  }
}

TEST(FormatDetection, EmptyOrMissingFileHasNoFormat) {
  const std::string empty = fixtures::tempPath("detect-empty");
  fixtures::writeBytes(empty, {});
  // An empty file reads zero bytes and a missing one fails to open; both end as unknown.
  EXPECT_EQ(DetectImageFileType(empty.c_str()), IMAGE_FILE_UNKNOWN);
  EXPECT_EQ(DetectImageFileType(fixtures::tempPath("detect-missing").c_str()), IMAGE_FILE_UNKNOWN);
}

}  // namespace
