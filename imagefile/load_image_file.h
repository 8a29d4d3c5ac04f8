// Loading a picture file of any supported format into a pixel sink.
#pragma once

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

// Chooses the reader by the file name's extension, then, if that fails, by the file's content. The two
// names matter only for PSD files. The info may be null.
KUtils::ErrorChain LoadImageFile(const char* path, const char* colorLayerName, const char* alphaChannelName,
                                 ImgBuffer& sink, ImgInfo* info);
