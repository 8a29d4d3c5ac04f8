/*
 * Connects the PSD reader to the image loading interface. LoadPsdFile opens the file and has a
 * PsdDocument read and composite it for the chosen colour and alpha names, then copies the result
 * pixel by pixel into the sink. ReadPsdInfo reads only the header, through a PsdStream. Reader
 * codes become image error codes through psdErrorToImgError, and both entry points fill the info
 * in the same way.
 */
#include "imagefile/psd_reader.h"

#include <cstdio>
#include <new>

#include "imagefile/file_open.h"
#include "imagefile/psd_document.h"

using KUtils::ErrorChain;

namespace {

// The info always describes four 8-bit channels of RGBA, whatever the header's depth or channel
// count, because LoadPsdFile hands over every pixel as RGBA.
void describe(ImgInfo& info, const PsdHeader& header) {
  info.width = int32_t(header.width);
  info.height = int32_t(header.height);
  info.bitsPerPixel = 32;
  info.channels = 4;
  info.bytesPerPixel = 4;
}

}  // namespace

int psdErrorToImgError(int readerCode) {
  switch (readerCode) {
    case psdOk:
      return KUtils::IMG_ERROR_NONE;
    case psdCannotOpen:
      return KUtils::IMG_ERROR_OPEN;
    case psdReadFailed:
      return KUtils::IMG_ERROR_READ;
    case 3:
      return KUtils::IMG_ERROR_WRITE;
    case psdInvalidStructure:
      return KUtils::IMG_ERROR_FORMAT;
    case psdUnsupported:
      return KUtils::IMG_ERROR_UNSUPPORTED;
    case 6:
      return KUtils::IMG_ERROR_INTERNAL;
    default:
      return KUtils::IMG_ERROR_NONE;
  }
}

ErrorChain LoadPsdFile(const char* path, const char* colorLayerName, const char* alphaChannelName, ImgBuffer& sink,
                       ImgInfo* info) {
  try {
    const CodePointString colorName = CodePointString::fromUtf8(colorLayerName);
    const CodePointString alphaName = CodePointString::fromUtf8(alphaChannelName);
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
      return ErrorChain::make(psdErrorToImgError(psdCannotOpen));
    PsdDocument document(file);
    PsdReadCode code = document.read(colorName);
    // Compositing runs only after a successful read, and the first failing code is the one
    // returned.
    if (code == psdOk)
      code = document.composite(colorName, alphaName);
    if (code != psdOk)
      return ErrorChain::make(psdErrorToImgError(code));

    const PsdHeader& header = document.header();
    const int width = int(header.width), height = int(header.height);
    if (!sink.setSize(width, height) || !sink.allocate())
      return ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        // resultPixel takes the row first, while setPixelRGBA takes the column first.
        const PsdPixel p = document.resultPixel(row, column);
        sink.setPixelRGBA(column, row, KUtils::AColor(p.r, p.g, p.b, p.a));
      }
    if (info)
      describe(*info, header);
    return ErrorChain();
  } catch (const std::bad_alloc&) {
    return ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  }
}

ErrorChain ReadPsdInfo(const char* path, ImgInfo& info) {
  PsdStream file(openFileWithRetry(path, "rb"));
  if (!file.isOpen())
    return ErrorChain::make(KUtils::IMG_ERROR_OPEN);
  PsdHeader header;
  const PsdReadCode code = readPsdHeader(file, header);
  if (code != psdOk)
    return ErrorChain::make(psdErrorToImgError(code));
  describe(info, header);
  return ErrorChain();
}
