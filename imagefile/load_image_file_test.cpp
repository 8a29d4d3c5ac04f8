/*
 * Tests LoadImageFile by writing small PNG, JPEG and junk files to temporary paths, then checking
 * which reader loads them, the pixels and info they deliver, and the codes and texts of failures.
 */
#include "imagefile/load_image_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/test_fixtures.h"

namespace {

using KUtils::Array2D;
using KUtils::RGB32Bmp;

// The chain's text is cut to fit 1024 bytes.
std::string textOf(const KUtils::ErrorChain& chain) {
  char text[1024];
  chain.toText(text, sizeof text);
  return text;
}

// A 2 by 1 grey PNG whose two samples both hold value; the path is returned even if writing
// failed, since the check does not stop the test.
std::string writeGreyPng(const std::string& name, uint8_t value) {
  fixtures::PngImage png;
  png.width = 2, png.height = 1, png.colorType = PNG_COLOR_TYPE_GRAY, png.rows = {value, value};
  const std::string path = fixtures::tempPath(name);
  EXPECT_TRUE(fixtures::writePng(path, png));
  return path;
}

// Every field is set to a value other than its default, so the tests can see LoadImageFile reset
// them.
ImgInfo filledInfo() {
  ImgInfo info;
  info.width = info.height = info.bitsPerPixel = info.channels = info.bytesPerPixel = 7;
  info.dataWindow.set(1, 2, 3, 4);
  info.displayWindow.set(5, 6, 7, 8);
  return info;
}

TEST(LoadImageFile, PngNamedJpgLoadsByContent) {
  const std::string path = writeGreyPng("load-png-named.jpg", 0x42);
  Array2D<RGB32Bmp> sink;
  ImgInfo info = filledInfo();
  KUtils::ErrorChain result = LoadImageFile(path.c_str(), "", "", sink, &info);
  ASSERT_EQ(result.code(), 0);
  // A grey sample of 0x42 arrives as an opaque pixel with 0x42 in red, green and blue.
  EXPECT_EQ(sink.texel(1, 0)->argb, 0xFF424242u);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.dataWindow.x, 0);  // cleared before the readers ran
  EXPECT_EQ(info.displayWindow.height, 0);
}

TEST(LoadImageFile, JpegNamedPngLoadsByContent) {
  fixtures::JpegImage jpeg;
  jpeg.width = 8, jpeg.height = 8, jpeg.components = 1, jpeg.colorSpace = JCS_GRAYSCALE;
  jpeg.samples.assign(64, 200);
  const std::string path = fixtures::tempPath("load-jpeg-named.png");
  ASSERT_TRUE(fixtures::writeJpeg(path, jpeg));
  Array2D<RGB32Bmp> sink;
  // Null names are accepted for files that are not PSD.
  EXPECT_EQ(LoadImageFile(path.c_str(), nullptr, nullptr, sink, nullptr).code(), 0);
  EXPECT_FALSE(sink.isEmpty());
}

TEST(LoadImageFile, NameThatIsOnlyTheExtensionLoadsByContent) {
  const std::string folder = fixtures::tempPath("bare");
  std::filesystem::create_directories(folder);
  // A file name that is only the extension must still load, with grey 9 arriving as 0xFF090909.
  const std::string path = folder + "/.png";
  std::filesystem::copy_file(writeGreyPng("bare-source.png", 9), path,
                             std::filesystem::copy_options::overwrite_existing);
  Array2D<RGB32Bmp> sink;
  EXPECT_EQ(LoadImageFile(path.c_str(), "", "", sink, nullptr).code(), 0);
  EXPECT_EQ(sink.texel(0, 0)->argb, 0xFF090909u);
}

TEST(LoadImageFile, TextNamedPngGivesTheFormatError) {
  const std::string path = fixtures::tempPath("load-text.png");
  fixtures::writeBytes(path, {'j', 'u', 's', 't', ' ', 's', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't', '\n'});
  Array2D<RGB32Bmp> sink;
  KUtils::ErrorChain result = LoadImageFile(path.c_str(), "", "", sink, nullptr);
  // The PNG reader fails and the content matches no reader, so the bare format error comes back
  // with nothing chained beneath it.
  EXPECT_EQ(result.code(), 3);
  EXPECT_EQ(result.codeAt(1), 0);
  EXPECT_EQ(textOf(result), "error in file format");
}

TEST(LoadImageFile, DamagedPngNamedPngGivesThePngReadersError) {
  std::vector<uint8_t> bytes = fixtures::readBytes(writeGreyPng("load-damaged-source.png", 1));
  // Cutting the last 20 bytes damages the PNG, but the content still points to the PNG reader, so
  // its own error is returned.
  bytes.resize(bytes.size() - 20);
  const std::string path = fixtures::tempPath("load-damaged.png");
  fixtures::writeBytes(path, bytes);
  Array2D<RGB32Bmp> sink;
  EXPECT_EQ(LoadImageFile(path.c_str(), "", "", sink, nullptr).code(), 3);
}

TEST(LoadImageFile, UnknownExtensionWithUnknownContentGivesTheFormatError) {
  // Neither the name nor the three bytes match any reader.
  const std::string path = fixtures::tempPath("load-unknown.xyz");
  fixtures::writeBytes(path, {1, 2, 3});
  Array2D<RGB32Bmp> sink;
  EXPECT_EQ(LoadImageFile(path.c_str(), "", "", sink, nullptr).code(), 3);
}

TEST(LoadImageFile, MissingFileGivesTheOpenErrorWithZeroedInfo) {
  Array2D<RGB32Bmp> sink;
  ImgInfo info = filledInfo();
  KUtils::ErrorChain result =
      LoadImageFile(fixtures::tempPath("load-missing.png").c_str(), "", "", sink, &info);
  // Code 1 is the open error, and its text carries the function name in brackets.
  EXPECT_EQ(result.code(), 1);
  EXPECT_EQ(textOf(result), "[LoadImageFile] Failed to open file: no such file");
  const ImgInfo zero;
  // The whole struct must equal a default one, which shows info was reset before the file check
  // failed.
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
  EXPECT_TRUE(sink.isEmpty());
}

}  // namespace
