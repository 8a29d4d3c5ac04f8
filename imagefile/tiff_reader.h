// The TIFF row of the reader table: header description and whole-image load through libtiff.
#pragma once

#include <tiffio.h>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

KUtils::ErrorChain LoadTiffFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadTiffInfo(const char* path, ImgInfo& info);

// Fills the info (when given) from the open file's tags; code 3 when the size or sample layout is
// missing or out of range.
KUtils::ErrorChain readTiffDescription(TIFF* tif, ImgInfo* info);

// Switches libtiff's error and warning messages off, once per process.
void silenceTiffMessages();

// What libtiff's decoders said while a file's pixels were read.
struct TiffDecodeReport {
  bool dataRanOut = false;  // a decoder made up the rest of a strip or tile whose data ran out
};

// Opens a TIFF file for reading, retrying the open of the file itself as openFileWithRetry does;
// a file that opens but is no TIFF is not retried. On failure `failure` (when given) gets the open
// error, also when the file opened but libtiff cannot read it. The report (when given) takes
// the file's decoder messages, which are printed nowhere either way.
TIFF* openTiffWithRetry(const char* path, const char* mode, KUtils::ErrorChain* failure = nullptr,
                        TiffDecodeReport* report = nullptr);
