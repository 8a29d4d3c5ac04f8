/*
 * Loads an image by first running the reader whose pattern matches the file name and, if that
 * fails, the reader chosen from the file's content; PSD files go through their own loader, which
 * also takes the layer and channel names.
 */
#include "imagefile/load_image_file.h"

#include "imagefile/file_open.h"
#include "imagefile/psd_reader.h"
#include "imagefile/reader_table.h"

namespace {

KUtils::ErrorChain runReader(int row, const char* path, const char* colorLayerName, const char* alphaChannelName,
                             ImgBuffer& sink, ImgInfo* info) {
  if (imageReaderTable[row].type == IMAGE_FILE_PSD)
    return LoadPsdFile(path, colorLayerName, alphaChannelName, sink, info);
  return imageReaderTable[row].load(path, sink, info);
}

}  // namespace

KUtils::ErrorChain LoadImageFile(const char* path, const char* colorLayerName, const char* alphaChannelName,
                                 ImgBuffer& sink, ImgInfo* info) {
  // Info is reset before anything else, so even a missing file leaves it default.
  if (info)
    *info = ImgInfo();
  if (!fileExists(path))
    return KUtils::ErrorChain::makef("LoadImageFile", KUtils::IMG_ERROR_OPEN, "Failed to open file: no such file");

  int extensionRow = -1;
  KUtils::ErrorChain extensionResult;
  for (int row = 0; row < imageReaderCount; ++row) {
    if (matchExtensionPattern(path, imageReaderTable[row].pattern)) {
      extensionRow = row;
      // Only the first row whose pattern matches is tried.
      extensionResult = runReader(row, path, colorLayerName, alphaChannelName, sink, info);
      if (!extensionResult.isError())
        return extensionResult;
      break;
    }
  }

  const int detectedRow = DetectImageReader(path);
  if (detectedRow < 0)
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_FORMAT);
  // When the content points to the reader that already failed, its error is returned instead of
  // running it twice.
  if (detectedRow == extensionRow)
    return extensionResult;
  return runReader(detectedRow, path, colorLayerName, alphaChannelName, sink, info);
}
