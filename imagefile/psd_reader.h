// The PSD row of the reader table: the loader takes a colour layer name and an alpha channel name as well.
#pragma once

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

// Loads the merged image ("Composite", or an empty or null colour name) or the top-level layer group of the colour
// name, with the alpha channel of the alpha name ("Default" keeps the group's own transparency). The sink gets
// the document's size and one pixel per document pixel; the info may be null.
KUtils::ErrorChain LoadPsdFile(const char* path, const char* colorLayerName, const char* alphaChannelName,
                               ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadPsdInfo(const char* path, ImgInfo& info);

// The image error code of a PSD reader code.
int psdErrorToImgError(int readerCode);
