// The OpenEXR row of the reader table: a whole scan-line image read at once into the sink.
#pragma once

#include <ImfArray.h>
#include <ImfRgba.h>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

KUtils::ErrorChain LoadExrFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadExrInfo(const char* path, ImgInfo& info);

// Reads every line of the data window into pixels (height rows of width pixels). Returns code 3,
// reading nothing, when the data window's size is out of range; OpenEXR's exceptions pass through.
int readExrScanlines(const char* path, Imf::Array2D<Imf::Rgba>& pixels, int& width, int& height,
                     ImgWindow& dataWindow, ImgWindow& displayWindow);
