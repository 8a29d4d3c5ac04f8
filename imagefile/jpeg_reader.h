// The JPEG row of the reader table.
#pragma once

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

KUtils::ErrorChain LoadJpegFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadJpegInfo(const char* path, ImgInfo& info);
