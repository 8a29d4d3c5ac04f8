// Writes an image to a scan-line OpenEXR file with the library's write settings.
#pragma once

#include <ImathMatrix.h>
#include <ImfCompression.h>

#include <string>

#include "runtime/error_chain.h"

// One image row handed to the source's fetch: x1 and y1 exclusive.
struct ImgRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width = 0, height = 0;
  bool flag = false;
  int extra = 0;
};

// The renderer's image as the writer uses it.
class ExrImageSource {
 public:
  virtual ~ExrImageSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Fills buffer with the rectangle's pixels in the given format (the writer asks for 303: four
  // floats per pixel); false on failure.
  virtual bool fetch(int colourChannel, int alphaChannel, const ImgRect& rect, int formatCode, int rowBytes,
                     void* buffer, int, int, int) = 0;
};

constexpr int kExrFetchFormatFloatRGBA = 303;

struct ExrCameraAttributes {
  Imath::M44f transform;
  int projection = 0;
  float aperture = 0.0f, fov = 0.0f, targetDistance = 0.0f, nearRange = 0.0f, farRange = 0.0f;
  float nearClip = 0.0f, farClip = 0.0f, focalLength = 0.0f, fNumber = 0.0f;
};

// Read at every write; nothing in the system changes them from their start values.
struct ExrWriteSettings {
  int bitsPerChannel = 32;  // 32: float samples, anything else half
  int compression = 0;      // 1 none, 2 RLE, 3 ZIPS, 4 ZIP, 5 PIZ, 6 PXR24, else ZIP
  std::string extraAttributes;
  bool writeCamera = false;
  ExrCameraAttributes camera;
};

ExrWriteSettings& exrWriteSettings();

// OpenEXR's compression for a setting's code.
Imf::Compression exrCompression(int code);

// Writes R, G, B and, for an alpha channel id that is not negative, A. Code 7 when the file cannot be
// written or the source fails to give a row; after a failed row the file is closed and holds the rows
// before it (the rest of their chunk as zeros), so that a reader finds them.
KUtils::ErrorChain WriteExrFile(const char* path, ExrImageSource& source, int colourChannel, int alphaChannel);
