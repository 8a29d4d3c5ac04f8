// Radiance RGBE (.hdr) reader: the text header and flat or run-length scanlines.
#pragma once

#include <cstdio>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

struct RgbeHeaderInfo {
  int valid = 0;  // 1 program type read, 2 gamma read, 4 exposure read
  char programType[16] = {};
  float gamma = 1.0f;
  float exposure = 1.0f;
};

// Where the file's scanlines lie in the picture, from the resolution line: its first axis steps from
// scanline to scanline, its second runs along each one; "-Y" runs down the picture, "+X" to the right.
struct RgbeScanOrder {
  bool columns = false;          // scanlines are columns ("+X 100 -Y 50" and its kin)
  bool reverseScanlines = false; // scanlines step upwards or leftwards
  bool reverseAlong = false;     // pixels of a scanline run upwards or leftwards
  int scanlineLength = 0;
  int scanlineCount = 0;
};

// Reads the header and the resolution line: 0 on success, -1 on failure (with a message on stderr).
// The width and height are the picture's; `order` (when given) places the scanlines in it.
int readRgbeHeader(FILE* file, int* width, int* height, RgbeHeaderInfo* header, RgbeScanOrder* order = nullptr);

// Reads scanlineCount scanlines of scanlineWidth pixels as 3 floats each (4 with alpha, the fourth
// 1.0): 0 on success, -1 on failure (with a message on stderr).
int readRgbePixels(FILE* file, float* data, int scanlineWidth, int scanlineCount, bool withAlpha);

KUtils::ErrorChain LoadHdrFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadHdrInfo(const char* path, ImgInfo& info);

// LoadHdrFile on a stream positioned at the file's first byte; the stream stays open.
KUtils::ErrorChain loadHdrStream(FILE* file, ImgBuffer& sink, ImgInfo* info);
