/*
 * Checks previewCode against fixed codes for negative, NaN, tiny, mid-grey, knee, above-knee and
 * infinite inputs, and checks that the shoulder never decreases. It then round-trips a 3x2 image
 * through writePngPreview and libpng's simplified reader, and checks both failure messages.
 */
#include "tools/kelohost/png_preview.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/host/test_temp.h"

namespace {

TEST(PngPreview, CodesFollowSrgbUpToTheKneeAndRollOffAbove) {
  const struct {
    float linear;
    int code;
  } cases[] = {
      {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.0f, 0}, {0.001f, 3}, {0.18f, 118},
      {0.5f, 188}, {0.8f, 231}, {1.0f, 247}, {4.0f, 255}, {std::numeric_limits<float>::infinity(), 255},
  };
  for (const auto& c : cases)
    EXPECT_EQ(int(previewCode(c.linear)), c.code) << c.linear;
  // Brighter stays brighter through the shoulder.
  for (float v = 0.7f; v < 1.5f; v += 0.05f)
    EXPECT_LE(previewCode(v), previewCode(v + 0.05f)) << v;
}

TEST(PngPreview, WritesAnRgbFileThatReadsBack) {
  KUtils::RenderedImage image;
  image.width = 3;
  image.height = 2;
  // The alphas differ on purpose: the file must carry colour only.
  image.pixels = {KUtils::AColor(0.0f, 0.18f, 1.0f, 1.0f), KUtils::AColor(0.5f, 0.5f, 0.5f, 0.0f),
                  KUtils::AColor(4.0f, 0.0f, 0.0f, 1.0f),  KUtils::AColor(),
                  KUtils::AColor(),                        KUtils::AColor(0.8f, 0.8f, 0.8f, 1.0f)};
  const std::string path = HostTestPath("preview.png");
  std::string error;
  ASSERT_TRUE(writePngPreview(image, path, error)) << error;

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
  EXPECT_EQ(read.width, 3u);
  EXPECT_EQ(read.height, 2u);
  // The format is set after begin_read, so the reader converts to three bytes per pixel.
  read.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
  // Row-major order: the first three pixels are the top row.
  const std::vector<png_byte> expected = {0, 118, 247, 188, 188, 188, 255, 0, 0, 0, 0, 0, 0, 0, 0, 231, 231, 231};
  EXPECT_EQ(pixels, expected);
}

TEST(PngPreview, AFileThatCannotBeWrittenIsReported) {
  KUtils::RenderedImage image;
  image.width = image.height = 1;
  image.pixels.resize(1);
  std::string error;
  // fopen fails because the folder does not exist.
  EXPECT_FALSE(writePngPreview(image, "/nonexistent/folder/preview.png", error));
  EXPECT_EQ(error, "cannot write /nonexistent/folder/preview.png");
  // With a width and height of 1 but no pixels, the size check fails before any file is opened.
  image.pixels.clear();
  EXPECT_FALSE(writePngPreview(image, HostTestPath("empty.png"), error));
  EXPECT_EQ(error, "no image to write to " + HostTestPath("empty.png"));
}

}  // namespace
