#include "imagefile/exr_reader.h"

#include <ImfRgbaFile.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "imagefile/exr_chunk_check.h"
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

int readExrScanlines(const char* path, ImgBuffer& sink, ImgWindow& dataWindow, ImgWindow& displayWindow) {
  if (!exrHeaderWithinLimits(path))
    return KUtils::IMG_ERROR_FORMAT;
  if (!exrChunksCanHoldTheirPixels(path))
    return KUtils::IMG_ERROR_READ;
  Imf::RgbaInputFile file(path, exrThreadCount());
  const Imath::Box2i& d = file.dataWindow();
  if (!exrBoxSizeAcceptable(d))
    return KUtils::IMG_ERROR_FORMAT;
  dataWindow = toImgWindow(d);
  displayWindow = toImgWindow(file.displayWindow());
  const int width = dataWindow.width, height = dataWindow.height;
  if (!sink.setSize(width, height))
    return KUtils::IMG_ERROR_FORMAT;
  if (!sink.allocate())
    return KUtils::IMG_ERROR_MEMORY;
  // A block of lines at a time, converted into the sink's rows while it is still in the cache: no
  // half-float copy of the whole image is ever made. Every compression's line buffer holds 1, 16 or 32
  // lines (or 256, a multiple of 32), so blocks aligned on the window's first line split none of them.
  constexpr int blockLines = 32;
  std::vector<Imf::Rgba> block(static_cast<size_t>(width) * std::min(blockLines, height));
  std::vector<KUtils::AColor> colours(static_cast<size_t>(width));
  for (int first = 0; first < height; first += blockLines) {
    const int lines = std::min(blockLines, height - first);
    // The frame buffer is addressed by file coordinates: shift the base by the block's origin.
    const std::ptrdiff_t origin =
        static_cast<std::ptrdiff_t>(d.min.x) + (static_cast<std::ptrdiff_t>(d.min.y) + first) * width;
    file.setFrameBuffer(block.data() - origin, 1, static_cast<size_t>(width));
    file.readPixels(d.min.y + first, d.min.y + first + lines - 1);
    for (int line = 0; line < lines; ++line) {
      halfRowToColours(&block[static_cast<size_t>(line) * width], width, colours.data());
      sink.setRowRGBA(0, first + line, width, colours.data());
    }
  }
  return KUtils::IMG_ERROR_NONE;
}

KUtils::ErrorChain LoadExrFile(const char* path, ImgBuffer& sink, ImgInfo* info) {
  ImgWindow dataWindow, displayWindow;
  int code = KUtils::IMG_ERROR_NONE;
  try {
    code = readExrScanlines(path, sink, dataWindow, displayWindow);
  } catch (const std::exception& error) {
    reportExrException(error);
    code = KUtils::IMG_ERROR_READ;
  }
  // The description stands once the windows are known to be sound, even when storage is short.
  if (info && (code == KUtils::IMG_ERROR_NONE || code == KUtils::IMG_ERROR_MEMORY))
    describe(*info, dataWindow, displayWindow);
  if (code != KUtils::IMG_ERROR_NONE) {
    sink.freeData();
    return KUtils::ErrorChain::make(code);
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
