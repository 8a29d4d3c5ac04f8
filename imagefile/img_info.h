// The description that every image reader fills, and the format identifiers.
#pragma once

#include <cstdint>

struct ImgWindow {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  void set(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) {
    x = newX, y = newY, width = newWidth, height = newHeight;
  }
};

struct ImgInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t channels = 0;
  int32_t bytesPerPixel = 0;
  ImgWindow dataWindow;     // only the OpenEXR operations fill the windows
  ImgWindow displayWindow;
};

enum ImageFileType : int {
  IMAGE_FILE_UNKNOWN = -1,
  IMAGE_FILE_BMP = 0,
  IMAGE_FILE_EXR = 1,
  IMAGE_FILE_HDR = 2,
  IMAGE_FILE_JPEG = 3,
  IMAGE_FILE_PIC = 4,
  IMAGE_FILE_PNG = 5,
  IMAGE_FILE_SGI = 6,
  IMAGE_FILE_TGA = 7,
  IMAGE_FILE_TIFF = 8,
  IMAGE_FILE_PSD = 9,
};
