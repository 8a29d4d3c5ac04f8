/*
 * Writes a rendered image to disk as an OpenEXR file and then a PNG preview beside it. The image's
 * folder is created first. A small source adapter then hands the EXR writer one row of RGBA floats
 * per fetch, straight from the image. The preview is written only after the EXR has succeeded.
 */
#include "tools/kelohost/rendered_image_files.h"

#include <cstring>
#include <filesystem>

#include "imagefile/exr_writer.h"
#include "tools/kelohost/png_preview.h"
#include "tools/kelohost/render_options.h"

namespace {

// The rendered image as the OpenEXR writer's source: its rows as four floats per pixel.
class RenderedImageSource : public ExrImageSource {
 public:
  explicit RenderedImageSource(const KUtils::RenderedImage& image) : image_(image) {}
  int width() const override { return image_.width; }
  int height() const override { return image_.height; }
  // Accepts only single-row float RGBA requests inside the image with a large enough buffer, and
  // returns false for any other request. For example, x0=0, x1=640 needs rowBytes of at least
  // 640*16 = 10240.
  bool fetch(int, int, const ImgRect& rect, int formatCode, int rowBytes, void* buffer, int, int, int) override {
    if (formatCode != kExrFetchFormatFloatRGBA || rect.x0 < 0 || rect.x1 > image_.width || rect.x0 >= rect.x1 ||
        rect.y0 < 0 || rect.y0 >= image_.height || rect.y1 != rect.y0 + 1 ||
        rowBytes < int(sizeof(KUtils::AColor)) * (rect.x1 - rect.x0))
      return false;
    static_assert(sizeof(KUtils::AColor) == 4 * sizeof(float), "four floats per pixel");
    std::memcpy(buffer, &image_.at(rect.x0, rect.y0), sizeof(KUtils::AColor) * size_t(rect.x1 - rect.x0));
    return true;
  }

 private:
  // Held by reference, so the image must outlive the source; writeRenderedImage keeps both on its
  // own stack.
  const KUtils::RenderedImage& image_;
};

}  // namespace

bool writeRenderedImage(const KUtils::RenderedImage& image, const std::string& exrPath, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(exrPath).parent_path();
  std::error_code failure;
  // A bare file name has an empty parent, so nothing is made. The error_code overload reports
  // failure instead of throwing, and an existing folder is no failure.
  if (!folder.empty())
    std::filesystem::create_directories(folder, failure);
  if (failure) {
    error = "cannot make the folder " + folder.string() + ": " + failure.message();
    return false;
  }
  RenderedImageSource source(image);
  const KUtils::ErrorChain written = WriteExrFile(exrPath.c_str(), source, 0, 0);
  if (written.code() != 0) {
    char reason[512];
    written.toText(reason, sizeof reason);
    error = "cannot write " + exrPath + ": " + reason;
    return false;
  }
  // The preview's own failure message reaches the caller through the same error string.
  return writePngPreview(image, previewPath(exrPath), error);
}
