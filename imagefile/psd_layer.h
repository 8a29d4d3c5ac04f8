// A layer record of a PSD file (also the shape of the composite image and of the result): its channels, place,
// blending, mask and its position in the tree of groups.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imagefile/psd_channel.h"
#include "imagefile/psd_code_point_string.h"
#include "imagefile/psd_rect.h"

class PsdStream;

enum class PsdLayerKind : uint8_t {
  layer = 0,
  group = 1,     // a folder record
  groupEnd = 2,  // a bounding section divider
};

struct PsdLayerMask {
  PsdRect rect;
  uint8_t defaultColor = 0;  // 0 or 255
  bool disabled = false;
  bool invert = false;
  PsdChannel channel;  // id -2, once decoded
};

// After toRgba a layer's channels are these four, one byte per pixel over its rect.
enum : int { psdRed = 0, psdGreen = 1, psdBlue = 2, psdAlpha = 3 };

struct PsdLayer {
  std::vector<PsdChannel> channels;
  PsdRect rect;
  PsdRect bounds;  // union of a group's content
  char blendKey[4] = {'n', 'o', 'r', 'm'};
  uint8_t opacity = 255;
  bool visible = true;
  uint8_t clipping = 0;
  CodePointString name;
  PsdLayerKind kind = PsdLayerKind::layer;
  PsdLayer* parent = nullptr;
  std::vector<PsdLayer*> children;  // groups only, bottom to top
  std::unique_ptr<PsdLayerMask> mask;

  bool hasBlendKey(const char* key) const;

  // The layer's own mask at a point: 1 without a mask or with a disabled one.
  float maskValue(int64_t row, int64_t column) const;
  // The product of the layer's mask and those of its pass-through ancestors.
  float maskChainValue(int64_t row, int64_t column) const;

  // Bounds of a group: the union of its children's rects (hidden ones too), nested groups first.
  void computeBounds();

  // Decodes every channel but the second user mask, reduces it to 8 bits and converts it to RGBA.
  void loadChannels(PsdStream& file, int depth, int mode, const uint8_t* colorTable, const PsdRect& canvas);
  // Replaces the channels by R, G, B, A over the part of the rect inside the canvas (all the result can show),
  // found by channel id: no transparency channel means opaque, a missing colour channel reads 0. The user mask
  // channel becomes the mask's channel; a mask without one is dropped.
  void toRgba(int mode, const uint8_t* colorTable, const PsdRect& canvas);
  // Zero-filled R, G, B, A over a rect; the mask stays.
  void resetRgba(const PsdRect& area);
  void releaseChannels();

 private:
  // Installs the converted channels and the mask's channel.
  void finishRgba(std::vector<PsdChannel> rgba, PsdChannel* userMask, const PsdRect& area);
};
