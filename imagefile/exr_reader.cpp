#include "imagefile/exr_reader.h"

#include <ImfRgbaFile.h>

#include <cstddef>
#include <exception>
#include <vector>

#include "bitmaps/pixels/chunk_memory.h"
#include "imagefile/exr_glue.h"
#include "imagefile/exr_header_check.h"

namespace {

void describe(ImgInfo& info, const ImgWindow& dataWindow, const ImgWindow& displayWindow) {
  info = ImgInfo();
  info.width = dataWindow.width;
  info.height = dataWindow.height;
  info.bitsPerPixel = 32;
  info.channels = 4;
  info.dataWindow = dataWindow;
  info.displayWindow = displayWindow;
}

}  // namespace

int readExrScanlines(const char* path, Imf::Array2D<Imf::Rgba>& pixels, int& width, int& height,
                     ImgWindow& dataWindow, ImgWindow& displayWindow) {
  if (!exrHeaderWithinLimits(path))
    return KUtils::IMG_ERROR_FORMAT;
  Imf::RgbaInputFile file(path, exrThreadCount());
  const Imath::Box2i& d = file.dataWindow();
  if (!exrBoxSizeAcceptable(d))
    return KUtils::IMG_ERROR_FORMAT;
  dataWindow = toImgWindow(d);
  width = dataWindow.width;
  height = dataWindow.height;
  displayWindow = toImgWindow(file.displayWindow());
  pixels.resizeErase(height, width);
  // The frame buffer is addressed by file coordinates: shift the base by the window's origin.
  const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(d.min.x) + static_cast<std::ptrdiff_t>(d.min.y) * width;
  file.setFrameBuffer(&pixels[0][0] - origin, 1, static_cast<size_t>(width));
  file.readPixels(d.min.y, d.max.y);
  return KUtils::IMG_ERROR_NONE;
}

KUtils::ErrorChain LoadExrFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  Imf::Array2D<Imf::Rgba> pixels;
  int width = 0, height = 0;
  ImgWindow dataWindow, displayWindow;
  try {
    const int code = readExrScanlines(path, pixels, width, height, dataWindow, displayWindow);
    if (code != KUtils::IMG_ERROR_NONE)
      return KUtils::ErrorChain::make(code);
  } catch (const std::exception& error) {
    reportExrException(error);
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  }
  if (info)
    describe(*info, dataWindow, displayWindow);
  if (!sink.setSize(width, height))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  if (!sink.allocate())
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  std::vector<KUtils::AColor> colours(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    halfRowToColours(pixels[y], width, colours.data());
    sink.setRowRGBA(0, y, width, colours.data());
  }
  return {};
}

KUtils::ErrorChain ReadExrInfo(const char* path, ImgInfo& info) {
  try {
    if (!exrHeaderWithinLimits(path))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    Imf::RgbaInputFile file(path, exrThreadCount());
    if (!exrBoxSizeAcceptable(file.dataWindow()))
      return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
    describe(info, toImgWindow(file.dataWindow()), toImgWindow(file.displayWindow()));
  } catch (const std::exception& error) {
    reportExrException(error);
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  }
  return {};
}
