// A PSD document as read from its file: header, colour table, alpha channel names, layer records and the
// composite image; composited into a result of four 8-bit channels R, G, B, A that covers the document.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefile/psd_blend.h"
#include "imagefile/psd_code_point_string.h"
#include "imagefile/psd_header.h"
#include "imagefile/psd_layer.h"
#include "imagefile/psd_stream.h"

class PsdDocument {
 public:
  // Takes ownership of the open file.
  explicit PsdDocument(std::FILE* file);

  // Reads every section of the file; an empty colour name or "Composite" asks for the merged image only.
  PsdReadCode read(const CodePointString& colorName);
  // Fills the result: the merged image, or the top-level visible group of the colour name composited from its
  // layers. A group name that matches no such group gives psdInvalidStructure.
  PsdReadCode composite(const CodePointString& colorName, const CodePointString& alphaName);

  const PsdHeader& header() const { return fileHeader; }
  // The result's pixel at a point of the document, each byte divided by 255.
  PsdPixel resultPixel(int64_t row, int64_t column) const;

  // Groups nested deeper than this are refused: the compositing recurses once per level.
  static constexpr int maxGroupDepth = 64;

 private:
  PsdReadCode readColorModeData();
  PsdReadCode readImageResources();
  PsdReadCode readAlphaNames(const std::vector<uint8_t>& data);
  PsdReadCode readDuotoneTable(const std::vector<uint8_t>& data);
  PsdReadCode readLayerAndMaskInfo();
  PsdReadCode readLayerInfo(std::vector<PsdLayer>& records, uint64_t containerEnd);
  PsdReadCode readLayerRecord(PsdLayer& layer, uint64_t infoEnd);
  PsdReadCode readMaskData(PsdLayer& layer, uint64_t extraEnd);
  PsdReadCode readAdditionalLayerBlock(PsdLayer& layer, uint64_t extraEnd, bool& more);
  PsdReadCode readChannelPositions(std::vector<PsdLayer>& records, uint64_t infoEnd);
  PsdReadCode readCompositeImage();

  // Index of the composite channel named by alphaName, or -1.
  int findAlphaChannel(const CodePointString& alphaName) const;
  PsdReadCode compositeMerged(const CodePointString& alphaName, bool opaque, int alphaChannel);
  PsdReadCode compositeNamedGroup(const CodePointString& colorName, const CodePointString& alphaName,
                                  int alphaChannel);
  PsdReadCode buildLayerTree();
  void prepareOutput(const PsdRect& area);
  void compositeGroup(PsdLayer& group, PsdLayer& destination);
  void compositeLayer(PsdLayer& layer, PsdLayer& destination);
  void blendClippedLayers(PsdLayer& base);
  void convertComposite(int alphaChannel);
  void compositeToOutput();
  void cropOutputToCanvas();
  PsdRect canvas() const;
  const uint8_t* colorTableData() const { return colorTable.empty() ? nullptr : colorTable.data(); }

  PsdStream file;
  PsdHeader fileHeader;
  std::vector<uint8_t> colorTable;  // 768 bytes or empty
  std::vector<CodePointString> alphaNames;
  std::vector<PsdLayer> layers;  // file order, bottom layer first
  PsdLayer compositeImage;
  PsdLayer result;
};
