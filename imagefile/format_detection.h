// Format detection from a file's first bytes.
#pragma once

#include <cstddef>

#include "imagefile/img_info.h"

// Detection reads at most this many bytes of a file.
constexpr std::size_t detectionBytes = 1024;

// The format of a file's first bytes. `bytes` holds detectionBytes bytes, zero past the `count` read.
ImageFileType detectImageFileTypeInBytes(const unsigned char* bytes, std::size_t count);

// The format of the file's content, or IMAGE_FILE_UNKNOWN (also when it cannot be opened or is empty).
ImageFileType DetectImageFileType(const char* path);
