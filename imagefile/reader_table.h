// The table of image readers, in the order in which a file name selects them.
#pragma once

#include <cstdint>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

// Decodes the whole file into the sink; the info may be null.
using ImageLoadFunction = KUtils::ErrorChain (*)(const char* path, ImgBuffer& sink, ImgInfo* info);
// Reads the header only and fills the info.
using ImageInfoFunction = KUtils::ErrorChain (*)(const char* path, ImgInfo& info);

struct ImageReaderEntry {
  char pattern[32];  // extensions with their dots, upper case, separated by "|"
  ImageLoadFunction load;  // none for PSD, whose loader takes a layer and a channel name as well
  ImageInfoFunction info;
  int64_t type;  // ImageFileType
};

extern const ImageReaderEntry imageReaderTable[];
extern const int imageReaderCount;

// True when the path is longer than one of the pattern's extensions and ends in it, whatever the case.
bool matchExtensionPattern(const char* path, const char* pattern);

// The row of the reader for the file's content, or -1.
int DetectImageReader(const char* path);
