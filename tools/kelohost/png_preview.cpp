/*
 * Turns a linear float image into an 8-bit sRGB RGB PNG. previewCode tone-maps and encodes each
 * channel, writePngPreview packs the codes into rows, and writeRows runs libpng under its setjmp
 * error handler. PngWriter owns libpng's write and info structures and FileCloser owns the FILE,
 * so both are released on every return path. A file left behind by a failed write is removed.
 */
#include "tools/kelohost/png_preview.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  // Closes the file on any early return; the success path releases it first and closes it itself.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's write state, destroyed with its info.
class PngWriter {
 public:
  PngWriter() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_)
      info_ = png_create_info_struct(png_);
  }
  // A null pointer makes libpng skip the structure that was never created.
  ~PngWriter() { png_destroy_write_struct(png_ ? &png_ : nullptr, info_ ? &info_ : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Writes the rows; libpng reports its errors by a long jump back here, so nothing with a destructor lives in it.
bool writeRows(PngWriter& writer, std::FILE* file, int width, int height, png_bytepp rows) {
  // setjmp answers nonzero when libpng jumps back on an error; the write then fails.
  if (setjmp(png_jmpbuf(writer.png_)))
    return false;
  png_init_io(writer.png_, file);
  png_set_IHDR(writer.png_, writer.info_, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The sRGB chunk marks the codes as sRGB-encoded for readers.
  png_set_sRGB(writer.png_, writer.info_, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(writer.png_, writer.info_);
  png_write_image(writer.png_, rows);
  png_write_end(writer.png_, writer.info_);
  return true;
}

}  // namespace

std::uint8_t previewCode(float linear) {
  // The negated comparison also catches NaN, since every comparison with NaN is false.
  if (!(linear > 0.0f))
    return 0;
  // Identity below the knee, then an exponential shoulder with the same slope at the knee.
  constexpr float knee = 0.8f, room = 1.0f - knee;
  // Worked number: 1.0 maps to 0.8 + 0.2 * (1 - e^-1) ≈ 0.926, which encodes to 247; infinity
  // gives exp(-inf) = 0, so mapped = 1 and the code is 255.
  const float mapped = linear <= knee ? linear : knee + room * (1.0f - std::exp(-(linear - knee) / room));
  // The sRGB transfer curve: linear near black, then a 1/2.4 power.
  const float srgb = mapped <= 0.0031308f ? 12.92f * mapped : 1.055f * std::pow(mapped, 1.0f / 2.4f) - 0.055f;
  return std::uint8_t(std::lround(std::fmin(srgb, 1.0f) * 255.0f));
}

bool writePngPreview(const KUtils::RenderedImage& image, const std::string& path, std::string& error) {
  // A size that disagrees with the pixel count is refused before any file is opened.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    error = "no image to write to " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    bytes[3 * i] = previewCode(image.pixels[i].r);
    bytes[3 * i + 1] = previewCode(image.pixels[i].g);
    bytes[3 * i + 2] = previewCode(image.pixels[i].b);
  }
  // Each row points into the one contiguous buffer, width * 3 bytes apart.
  std::vector<png_bytep> rows(size_t(image.height));
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = bytes.data() + y * size_t(image.width) * 3;

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  PngWriter writer;
  // Short-circuiting runs writeRows only when the file opened and both libpng structures exist;
  // info_ stays null when png_ could not be made.
  bool written = file && writer.info_ && writeRows(writer, file.get(), image.width, image.height, rows.data());
  // fclose's result is checked because flushing the buffer can fail. Releasing the file first
  // keeps FileCloser from closing it a second time.
  written = file && std::fclose(file.release()) == 0 && written;
  if (!written) {
    // Removes a partial or empty file so that no broken PNG is left behind.
    std::remove(path.c_str());
    error = "cannot write " + path;
  }
  return written;
}
