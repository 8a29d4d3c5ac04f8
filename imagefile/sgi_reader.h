// SGI image reader: verbatim and run-length files of 1, 3 or 4 channels, 1 or 2 bytes per sample.
#pragma once

#include <cstdint>
#include <cstdio>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

struct SgiHeader {
  uint16_t magic = 0;
  int storage = 0;  // 1 run-length, anything else verbatim
  int bytesPerChannel = 0;
  uint16_t dimension = 0;
  uint16_t xsize = 0;
  uint16_t ysize = 0;
  uint16_t zsize = 0;
};

// Reads the 512-byte header; false when the file does not hold all of it.
bool readSgiHeader(FILE* file, SgiHeader& header);

KUtils::ErrorChain LoadSgiFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadSgiInfo(const char* path, ImgInfo& info);

// LoadSgiFile on a stream positioned at the file's first byte; the stream stays open.
KUtils::ErrorChain loadSgiStream(FILE* file, ImgBuffer& sink, ImgInfo* info);
