/*
 * Turns a layer record's decoded channels into four 8-bit R, G, B, A channels over the part of its
 * rect inside the canvas, and answers the mask and group-bounds questions that compositing asks.
 * loadChannels decodes and narrows each channel, then toRgba picks channels by id, converts colour
 * through the mode's converter and hands the result to finishRgba, which also moves the user mask
 * channel into the mask. Mask lookups follow parent pointers through pass-through groups, so the
 * tree must be linked before they are used.
 */
#include "imagefile/psd_layer.h"

#include <cstring>

#include "imagefile/psd_color_mode.h"

namespace {

// Zero-filled R, G, B, A channels of one byte per pixel over an area.
std::vector<PsdChannel> makeRgbaChannels(const PsdRect& area) {
  std::vector<PsdChannel> rgba(4);
  // The fourth channel takes the transparency id so that later lookups by id find it as alpha.
  const int16_t ids[4] = {0, 1, 2, psdTransparencyId};
  for (int c = 0; c < 4; ++c) {
    rgba[c].id = ids[c];
    rgba[c].hasRect = true;
    rgba[c].rect = area;
    rgba[c].data.assign(std::size_t(area.area()), 0);
  }
  return rgba;
}

}  // namespace

bool PsdLayer::hasBlendKey(const char* key) const { return std::memcmp(blendKey, key, 4) == 0; }

float PsdLayer::maskValue(int64_t row, int64_t column) const {
  if (!mask || mask->disabled)
    return 1.0f;
  // Outside its rect the mask gives its default colour, 0 or 255, so it hides or shows the rest of
  // the layer whole.
  float value = mask->rect.contains(row, column) ? mask->channel.sampleAt(row, column) / 255.0f
                                                 : mask->defaultColor / 255.0f;
  return mask->invert ? 1.0f - value : value;
}

float PsdLayer::maskChainValue(int64_t row, int64_t column) const {
  float value = maskValue(row, column);
  // The walk stops at the root or at the first ancestor whose blend key is not pass.
  for (const PsdLayer* ancestor = parent; ancestor && ancestor->hasBlendKey("pass"); ancestor = ancestor->parent)
    value *= ancestor->maskValue(row, column);
  return value;
}

void PsdLayer::computeBounds() {
  for (PsdLayer* child : children) {
    PsdRect contribution;
    // Nested groups get their bounds computed before they are used; groupEnd children add nothing.
    if (child->kind == PsdLayerKind::group) {
      child->computeBounds();
      contribution = child->bounds;
    } else if (child->kind == PsdLayerKind::layer) {
      contribution = child->rect;
    } else {
      continue;
    }
    // An empty bounds takes the first contribution whole, and empty contributions never widen it.
    if (bounds.area() == 0)
      bounds = contribution;
    else if (contribution.area() != 0)
      bounds = bounds.unite(contribution);
  }
}

void PsdLayer::loadChannels(PsdStream& file, int depth, int mode, const uint8_t* colorTable, const PsdRect& canvas) {
  for (PsdChannel& channel : channels) {
    if (channel.id == psdRealUserMaskId)
      continue;
    channel.decode(file, depth);
    channel.reduceTo8Bit(depth);
  }
  toRgba(mode, colorTable, canvas);
}

void PsdLayer::toRgba(int mode, const uint8_t* colorTable, const PsdRect& canvas) {
  const int colorCount = psdColorChannelCount(mode);
  const PsdColorConverter convert = psdColorConverter(mode);
  PsdChannel* alpha = nullptr;
  PsdChannel* colors[4] = {};
  PsdChannel* userMask = nullptr;
  for (PsdChannel& channel : channels) {
    // The first channel of each id wins and duplicates are ignored; a user mask counts only with a
    // rect, which readChannelPositions sets only when the layer has a mask.
    if (channel.id == psdTransparencyId && !alpha)
      alpha = &channel;
    else if (channel.id >= 0 && channel.id < colorCount && !colors[channel.id])
      colors[channel.id] = &channel;
    else if (channel.id == psdUserMaskId && channel.hasRect && !userMask)
      userMask = &channel;
  }

  // A layer wholly outside the canvas gives an empty area and empty channels.
  const PsdRect area = rect.intersect(canvas);
  // RGB channels that cover the whole area are already what the conversion would make: they are taken over.
  const auto whole = [&](const PsdChannel* channel) {
    return channel && channel->rect == area && channel->data.size() == std::size_t(area.area());
  };
  if (mode == psdRgb && whole(colors[0]) && whole(colors[1]) && whole(colors[2]) && (!alpha || whole(alpha))) {
    std::vector<PsdChannel> rgba(4);
    for (int c = 0; c < 3; ++c)
      rgba[c] = std::move(*colors[c]);
    if (alpha) {
      rgba[psdAlpha] = std::move(*alpha);
    } else {
      rgba[psdAlpha].rect = area;
      rgba[psdAlpha].hasRect = true;
      rgba[psdAlpha].data.assign(std::size_t(area.area()), 255);
    }
    const int16_t ids[4] = {0, 1, 2, psdTransparencyId};
    for (int c = 0; c < 4; ++c)
      rgba[c].id = ids[c];
    finishRgba(std::move(rgba), userMask, area);
    return;
  }

  std::vector<PsdChannel> rgba = makeRgbaChannels(area);
  std::size_t index = 0;
  for (int64_t row = area.top; row < area.bottom; ++row)
    for (int64_t column = area.left; column < area.right; ++column, ++index) {
      uint8_t source[4] = {};
      for (int c = 0; c < colorCount; ++c)
        source[c] = colors[c] ? colors[c]->sampleAt(row, column) : 0;
      uint8_t rgb[3] = {};
      // A mode without a converter leaves the pixel black.
      if (convert)
        convert(source, colorTable, rgb);
      rgba[psdRed].data[index] = rgb[0];
      rgba[psdGreen].data[index] = rgb[1];
      rgba[psdBlue].data[index] = rgb[2];
      rgba[psdAlpha].data[index] = alpha ? alpha->sampleAt(row, column) : 255;
    }

  finishRgba(std::move(rgba), userMask, area);
}

void PsdLayer::finishRgba(std::vector<PsdChannel> rgba, PsdChannel* userMask, const PsdRect& area) {
  // reset covers a mask record whose channel was absent as well as a layer without a mask.
  if (mask && userMask)
    mask->channel = std::move(*userMask);
  else
    mask.reset();
  channels = std::move(rgba);
  rect = area;
}

void PsdLayer::resetRgba(const PsdRect& area) {
  channels = makeRgbaChannels(area);
  rect = area;
}

void PsdLayer::releaseChannels() {
  for (PsdChannel& channel : channels)
    channel.release();
  if (mask)
    mask->channel.release();
}
