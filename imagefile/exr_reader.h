// The OpenEXR row of the reader table: a whole scan-line image read into the sink.
#pragma once

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

KUtils::ErrorChain LoadExrFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadExrInfo(const char* path, ImgInfo& info);

// Sizes and allocates the sink to the data window and reads every line into it, a block of lines at a
// time. Returns code 3, allocating nothing, when the data window's size is out of range, and code 4 when
// the sink cannot be allocated; OpenEXR's exceptions pass through.
int readExrScanlines(const char* path, ImgBuffer& sink, ImgWindow& dataWindow, ImgWindow& displayWindow);
