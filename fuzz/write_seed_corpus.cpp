// Writes the seed corpora of the image-file fuzz targets: small valid files of every kind each reader
// handles. Run from the repository root after changing a reader's accepted forms:
//   build/release/fuzz/write_seed_corpus fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagefile/test_fixtures.h"
#include "imagefile/tiff_test_writer.h"

namespace {

// Each byte is i * step wrapped to 8 bits, so with step 37 neighbouring values lie far apart.
std::vector<uint8_t> ramp(std::size_t count, int step) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i * step);
  return bytes;
}

fixtures::PngImage png(int size, int colorType, int bitDepth, int channels) {
  fixtures::PngImage image;
  image.width = image.height = size, image.colorType = colorType, image.bitDepth = bitDepth;
  // Each row takes size * channels * bitDepth bits rounded up to whole bytes: eight 1-bit grey
  // pixels fill 1 byte, and four 16-bit RGBA pixels fill 32 bytes, so the 4x4 image needs 128.
  image.rows = ramp((static_cast<std::size_t>(size) * channels * bitDepth + 7) / 8 * size, 37);
  return image;
}

fixtures::JpegImage jpeg(int size, int components, J_COLOR_SPACE space, int quality) {
  fixtures::JpegImage image;
  image.width = image.height = size, image.components = components, image.colorSpace = space;
  // There is one sample per component per pixel, so the 16x16 RGB image takes 768 bytes.
  image.samples = ramp(static_cast<std::size_t>(size) * size * components, 13);
  image.quality = quality;
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // All four folders are made before the first write into any of them.
  for (const char* folder : {"png", "jpeg", "tiff", "load_image_file"})
    std::filesystem::create_directories(root / folder);
  auto at = [&root](const char* folder, const char* name) { return (root / folder / name).string(); };

  fixtures::PngImage palette = png(8, PNG_COLOR_TYPE_PALETTE, 4, 1);
  // There are sixteen entries, one for each 4-bit index, so every index in the ramp's packed rows
  // is in range; only the first four carry transparency.
  palette.palette.resize(16);
  for (int i = 0; i < 16; ++i)
    palette.palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16), 128};
  palette.transparency = {0, 64, 128, 255};
  fixtures::PngImage interlaced = png(9, PNG_COLOR_TYPE_RGB, 8, 3);
  interlaced.interlaced = true;

  // The && chain stops at the first failed write, so the files after it are not written, written
  // stays false and the exit code is 1.
  bool written = fixtures::writePng(at("png", "grey1.png"), png(8, PNG_COLOR_TYPE_GRAY, 1, 1)) &&
                 fixtures::writePng(at("png", "grey8.png"), png(8, PNG_COLOR_TYPE_GRAY, 8, 1)) &&
                 fixtures::writePng(at("png", "rgb8.png"), png(8, PNG_COLOR_TYPE_RGB, 8, 3)) &&
                 fixtures::writePng(at("png", "rgba16.png"), png(4, PNG_COLOR_TYPE_RGB_ALPHA, 16, 4)) &&
                 fixtures::writePng(at("png", "grey16.png"), png(4, PNG_COLOR_TYPE_GRAY, 16, 1)) &&
                 fixtures::writePng(at("png", "palette4_trns.png"), palette) &&
                 fixtures::writePng(at("png", "interlaced.png"), interlaced) &&
                 fixtures::writeJpeg(at("jpeg", "grey.jpg"), jpeg(8, 1, JCS_GRAYSCALE, 90)) &&
                 fixtures::writeJpeg(at("jpeg", "rgb.jpg"), jpeg(16, 3, JCS_RGB, 75)) &&
                 fixtures::writeJpeg(at("jpeg", "cmyk.jpg"), jpeg(8, 4, JCS_CMYK, 90)) &&
                 fixtures::writePng(at("load_image_file", "rgb8.png"), png(4, PNG_COLOR_TYPE_RGB, 8, 3)) &&
                 fixtures::writeJpeg(at("load_image_file", "grey.jpg"), jpeg(8, 1, JCS_GRAYSCALE, 50));
  TiffFixture signedRgb;
  // Three TIFF forms: signed 16-bit RGB, grey with unassociated alpha, and a 5x3 image with a
  // rotated orientation.
  signedRgb.width = signedRgb.height = 4, signedRgb.bitsPerSample = 16, signedRgb.samplesPerPixel = 3;
  signedRgb.photometric = PHOTOMETRIC_RGB, signedRgb.sampleFormat = SAMPLEFORMAT_INT;
  TiffFixture greyAlpha;
  greyAlpha.width = greyAlpha.height = 4, greyAlpha.samplesPerPixel = 2, greyAlpha.unassociatedAlpha = true;
  TiffFixture rotated;
  rotated.width = 5, rotated.height = 3, rotated.orientation = ORIENTATION_RIGHTTOP;
  // Each sample is one byte made from its column, row and sample number, so neighbouring pixels
  // and channels differ.
  const auto tiffRamp = [](uint32_t x, uint32_t y, int s) -> uint64_t { return (x * 37 + y * 11 + uint32_t(s) * 101) & 0xFF; };
  // The TIFF files are written only if every PNG and JPEG write succeeded.
  written = written && writeTiffFixture(at("tiff", "signed16_rgb.tif").c_str(), signedRgb, tiffRamp) &&
            writeTiffFixture(at("tiff", "grey_alpha.tif").c_str(), greyAlpha, tiffRamp) &&
            writeTiffFixture(at("tiff", "orientation6.tif").c_str(), rotated, tiffRamp);
  // The dispatcher's target picks the name's extension from the first byte; text has no format at all.
  fixtures::writeBytes(at("load_image_file", "text.txt"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g',
                                                           'e', '\n'});
  // The text file's write does not count toward the exit code.
  return written ? 0 : 1;
}
