// Targa reader: uncompressed and run-length true-colour and grey images.
#pragma once

#include <cstdio>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

KUtils::ErrorChain LoadTgaFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadTgaInfo(const char* path, ImgInfo& info);

// LoadTgaFile on a stream positioned at the file's first byte; the stream stays open.
KUtils::ErrorChain loadTgaStream(FILE* file, ImgBuffer& sink, ImgInfo* info);
