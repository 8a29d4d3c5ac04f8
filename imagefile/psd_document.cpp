#include "imagefile/psd_document.h"

#include "imagefile/psd_color_mode.h"

namespace {

// An empty colour name means the composite image, as "Composite" does.
bool namesComposite(const CodePointString& colorName) {
  return colorName.empty() || colorName.equalsAscii("Composite");
}

}  // namespace

PsdDocument::PsdDocument(std::FILE* f) : file(f) {}

PsdReadCode PsdDocument::read(const CodePointString& colorName) {
  PsdReadCode code = readPsdHeader(file, fileHeader);
  if (code != psdOk)
    return code;

  // Multichannel documents are not read; duotone, 32-bit and bitmap documents only as their composite image
  // (their layers have no colour conversion here).
  if (fileHeader.mode == psdMultichannel)
    return psdUnsupported;
  bool layersWanted = !namesComposite(colorName);
  if (layersWanted &&
      (fileHeader.mode == psdDuotone || fileHeader.mode == psdBitmap || fileHeader.depth == 32))
    return psdUnsupported;

  if ((code = readColorModeData()) != psdOk || (code = readImageResources()) != psdOk)
    return code;
  if (layersWanted) {
    code = readLayerAndMaskInfo();
  } else {
    uint32_t length;
    code = file.readU32(length) && file.skip(length) ? psdOk : psdReadFailed;
  }
  if (code != psdOk)
    return code;
  return readCompositeImage();
}

PsdReadCode PsdDocument::readColorModeData() {
  uint32_t length;
  if (!file.readU32(length))
    return psdReadFailed;
  if (fileHeader.mode != psdIndexed)
    return file.skip(length) ? psdOk : psdReadFailed;
  if (length != 768)
    return psdInvalidStructure;
  colorTable.resize(768);
  return file.read(colorTable.data(), colorTable.size()) ? psdOk : psdReadFailed;
}
