/*
 * Checks that probeBitmapType picks the storage class from a file's content rather than its name,
 * and that the 16-bit environment switch is honoured at every probe. It also checks that the
 * factory returns empty buffers of the matching class. Fixture files are written to temporary
 * paths before probing, and the fixture class clears the variable after each test so later tests
 * see the default. The last test loads a tiny PNG into an 8-bit buffer and then shows that a
 * failed load leaves the buffer empty.
 */
#include "bitmaps/bitmap_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bitmaps/mip_map_bmp_buf.h"
#include "bitmaps/mip_map_exr_buf.h"
#include "imagefile/exr_test_writer.h"
#include "imagefile/test_fixtures.h"
#include "imagefile/tiff_test_writer.h"

namespace KUtils {
namespace {

std::string writePng(const std::string& name, int bitDepth, int colorType, int channels) {
  fixtures::PngImage image;
  image.width = 3, image.height = 2, image.bitDepth = bitDepth, image.colorType = colorType;
  // The byte count is 3 × 2 × channels × bitDepth / 8; for example, 16-bit RGBA gives 48 bytes,
  // all set to 0x80.
  image.rows.assign(size_t(3 * 2 * channels * bitDepth / 8), 0x80);
  const std::string path = fixtures::tempPath(name);
  EXPECT_TRUE(fixtures::writePng(path, image));
  return path;
}

std::string writeTiff(const std::string& name, uint16_t bits, uint16_t samples, uint16_t format) {
  TiffFixture fixture;
  fixture.width = 4, fixture.height = 2, fixture.bitsPerSample = bits, fixture.samplesPerPixel = samples;
  fixture.sampleFormat = format;
  if (samples == 3)
    fixture.photometric = PHOTOMETRIC_RGB;
  const std::string path = fixtures::tempPath(name);
  // Every sample is 1, because only the header matters to the probe.
  EXPECT_TRUE(writeTiffFixture(path.c_str(), fixture, [](uint32_t, uint32_t, int) { return uint64_t(1); }));
  return path;
}

class BitmapProbe : public testing::Test {
 protected:
  void TearDown() override { unsetenv("KELO_TEXTURES_LOAD_16BIT_AS_8BIT"); }
};

TEST_F(BitmapProbe, StorageClassFollowsTheFileContent) {
  // An EXR saved under a .BMP name shows that the extension is ignored.
  const std::string exrNamedBmp = fixtures::tempPath("picture.BMP");
  writeScanlineExr(exrNamedBmp, Imf::Header(4, 4), exrPattern);
  const std::string hdr = fixtures::tempPath("sky.hdr");
  // A minimal Radiance header for a 1 × 1 picture, followed by its one 4-byte pixel.
  fixtures::writeBytes(hdr, {'#', '?', 'R', 'A', 'D', 'I', 'A', 'N', 'C', 'E', '\n', '\n', '-', 'Y', ' ', '1', ' ',
                             '+', 'X', ' ', '1', '\n', 0, 0, 0, 0});
  const struct {
    std::string path;
    int storage;
  } cases[] = {
      {"/nonexistent/test.bmp", STORAGE_RGB32},
      {writePng("rgb8.png", 8, PNG_COLOR_TYPE_RGB, 3), STORAGE_RGB32},
      {writePng("rgba16.png", 16, PNG_COLOR_TYPE_RGBA, 4), STORAGE_RGB64},
      {writeTiff("float32.tif", 32, 3, SAMPLEFORMAT_IEEEFP), STORAGE_ACOLOR},
      {writeTiff("rgb16.tif", 16, 3, SAMPLEFORMAT_UINT), STORAGE_RGB64},
      {writeTiff("rgb8.tif", 8, 3, SAMPLEFORMAT_UINT), STORAGE_RGB32},
      {writeTiff("bilevel.tif", 1, 1, SAMPLEFORMAT_UINT), STORAGE_RGBE32},
      {writeTiff("grey12.tif", 12, 1, SAMPLEFORMAT_UINT), STORAGE_RGBE32},
      {hdr, STORAGE_RGBE32},
      {exrNamedBmp, STORAGE_EXR},
  };
  for (const auto& c : cases)
    EXPECT_EQ(probeBitmapType(c.path.c_str()), c.storage) << c.path;
}

TEST_F(BitmapProbe, VariableMakesSixteenBitFilesEightBitAtEveryProbe) {
  const std::string png = writePng("rgba16v.png", 16, PNG_COLOR_TYPE_RGBA, 4);
  const std::string tiff = writeTiff("rgb16v.tif", 16, 3, SAMPLEFORMAT_UINT);
  const struct {
    const char* value;
    int storage;
  } cases[] = {{"1", STORAGE_RGB32}, {"1x", STORAGE_RGB32}, {"0", STORAGE_RGB64}, {"", STORAGE_RGB64}};
  for (const auto& c : cases) {
    setenv("KELO_TEXTURES_LOAD_16BIT_AS_8BIT", c.value, 1);
    EXPECT_EQ(probeBitmapType(png.c_str()), c.storage) << c.value;
    EXPECT_EQ(probeBitmapType(tiff.c_str()), c.storage) << c.value;
  }
}

TEST(BitmapFactory, CreatesAnEmptyBufferOfTheProbedType) {
  // The cache is handed only to the EXR buffer; the bitmap buffers take null.
  BudgetTileCache cache(1 << 20, 1);
  const std::string exr = fixtures::tempPath("factory.exr");
  writeScanlineExr(exr, Imf::Header(4, 4), exrPattern);
  // Whether or not test.bmp can be read, a BMP or missing file probes to the 8-bit class.
  std::unique_ptr<BmpFloatBuf> missing(createMipMapBuffer(nullptr, nullptr, "test.bmp"));
  EXPECT_NE(dynamic_cast<MipMapBmpBuf<RGB32Bmp>*>(missing.get()), nullptr);
  EXPECT_EQ(missing->width(), 0);
  std::unique_ptr<BmpFloatBuf> sixteen(
      createMipMapBuffer(nullptr, nullptr, writePng("f16.png", 16, PNG_COLOR_TYPE_RGB, 3).c_str()));
  EXPECT_NE(dynamic_cast<MipMapBmpBuf<RGB64Bmp>*>(sixteen.get()), nullptr);
  std::unique_ptr<BmpFloatBuf> floats(
      createMipMapBuffer(nullptr, nullptr, writeTiff("f32.tif", 32, 3, SAMPLEFORMAT_IEEEFP).c_str()));
  EXPECT_NE(dynamic_cast<MipMapBmpBuf<AColorBmp>*>(floats.get()), nullptr);
  std::unique_ptr<BmpFloatBuf> shared(
      createMipMapBuffer(nullptr, nullptr, writeTiff("f1.tif", 1, 1, SAMPLEFORMAT_UINT).c_str()));
  EXPECT_NE(dynamic_cast<MipMapBmpBuf<RGBE32Bmp>*>(shared.get()), nullptr);
  std::unique_ptr<BmpFloatBuf> openExr(createMipMapBuffer(&cache, nullptr, exr.c_str()));
  EXPECT_NE(dynamic_cast<MipMapEXRBuf<AColorEXR>*>(openExr.get()), nullptr);
  EXPECT_EQ(openExr->width(), 0);
}

TEST(BitmapFactory, LoadFromFileFillsLevelZeroOrLeavesTheBufferEmpty) {
  fixtures::PngImage image;
  image.width = 2, image.height = 1, image.colorType = PNG_COLOR_TYPE_RGB;
  image.rows = {255, 0, 0, 0, 0, 255};
  const std::string path = fixtures::tempPath("load.png");
  ASSERT_TRUE(fixtures::writePng(path, image));
  MipMapBmpBuf<RGB32Bmp> buffer;
  ASSERT_FALSE(buffer.loadFromFile(path.c_str(), nullptr, nullptr, 0, true).isError());
  EXPECT_EQ(buffer.width(), 2);
  EXPECT_EQ(buffer.numLevels(), 1);
  // The second pixel's bytes are 0, 0, 255, which read as pure blue. An RGB file has no alpha
  // channel, so alpha comes out as 1.
  EXPECT_EQ(buffer.getTexel(1, 0), AColor(0.0f, 0.0f, 1.0f, 1.0f));
  // With no data window in the file, both windows span the picture.
  EXPECT_EQ(buffer.getDataWindow().width, 2);
  EXPECT_EQ(buffer.getDisplayWindow().height, 1);
  // A failed load clears the buffer, which then reports width 0 and gives alpha -1e18 from a
  // nearest lookup.
  EXPECT_TRUE(buffer.loadFromFile("/nonexistent/none.png", nullptr, nullptr, 0, false).isError());
  EXPECT_EQ(buffer.width(), 0);
  EXPECT_EQ(buffer.lookupNearest(0.5f, 0.5f, 0).a, -1e18f);
}

}  // namespace
}  // namespace KUtils
