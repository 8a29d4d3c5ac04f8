// Windows bitmap reader: uncompressed 1, 4, 8, 24 and 32 bits per pixel, bottom-up or top-down, with
// any info header of 40 bytes or more (Windows, or OS/2 2.x). Bit-field and run-length bitmaps, and info
// headers under 40 bytes (OS/2 1.x, shortened OS/2 2.x), are refused.
#pragma once

#include <cstdio>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

KUtils::ErrorChain LoadBmpFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadBmpInfo(const char* path, ImgInfo& info);

// LoadBmpFile on a stream positioned at the file's first byte; the stream stays open.
KUtils::ErrorChain loadBmpStream(FILE* file, ImgBuffer& sink, ImgInfo* info);
