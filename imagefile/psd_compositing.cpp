// Compositing of a PSD document into its result: the merged composite image, or one top-level group composited
// from its layers with blend modes, opacity, masks, clipping, dissolve and pass-through groups.
#include <algorithm>
#include <cstring>

#include "imagefile/psd_color_mode.h"
#include "imagefile/psd_dissolve_random.h"
#include "imagefile/psd_document.h"

namespace {

PsdPixel pixelAt(const PsdLayer& layer, int64_t row, int64_t column) {
  return {layer.channels[psdRed].sampleAt(row, column) / 255.0f,
          layer.channels[psdGreen].sampleAt(row, column) / 255.0f,
          layer.channels[psdBlue].sampleAt(row, column) / 255.0f,
          layer.channels[psdAlpha].sampleAt(row, column) / 255.0f};
}

// The pixel at an index of channels that cover the layer's rect exactly.
PsdPixel pixelAt(const PsdLayer& layer, std::size_t index) {
  return {layer.channels[psdRed].data[index] / 255.0f, layer.channels[psdGreen].data[index] / 255.0f,
          layer.channels[psdBlue].data[index] / 255.0f, layer.channels[psdAlpha].data[index] / 255.0f};
}

void storeColor(PsdLayer& layer, std::size_t index, const PsdPixel& p) {
  layer.channels[psdRed].data[index] = psdByteFromUnit(p.r);
  layer.channels[psdGreen].data[index] = psdByteFromUnit(p.g);
  layer.channels[psdBlue].data[index] = psdByteFromUnit(p.b);
}

// A pixel of a 1-bit channel (rows of whole bytes, leftmost pixel in the highest bit): a set bit is black.
uint8_t bitmapSample(const PsdChannel& channel, int64_t row, int64_t column) {
  // Rows round up to whole bytes, so a width of 10 takes 2 bytes per row.
  const std::size_t rowBytes = std::size_t((channel.rect.width() + 7) / 8);
  // The column is not offset by rect.left, so this suits channels whose rect starts at column 0,
  // as the composite image's does.
  const std::size_t index = std::size_t(row - channel.rect.top) * rowBytes + std::size_t(column / 8);
  // An index past the data, as from a short plane, reads as 0.
  if (index >= channel.data.size())
    return 0;
  // The byte's bit 7 - column % 8 is tested: for 0xA0, column 2 tests 0x20, which is set, so that
  // pixel is 0.
  return (channel.data[index] & (0x80 >> (column % 8))) ? 0 : 255;
}

// Copies exactly four bytes and adds no terminator, so key must point at four or more characters.
void setBlendKey(PsdLayer& layer, const char* key) { std::memcpy(layer.blendKey, key, 4); }

// Sets each alpha of the result to alpha x (value / 255), truncated.
template <typename Sample>
void scaleResultAlpha(PsdLayer& result, Sample sample) {
  // The alpha plane is walked in row-major order across result.rect, so it must hold exactly one
  // byte per pixel of that rect. A sample of 0 clears the pixel and 255 keeps it.
  std::vector<uint8_t>& alpha = result.channels[psdAlpha].data;
  std::size_t index = 0;
  for (int64_t row = result.rect.top; row < result.rect.bottom; ++row)
    for (int64_t column = result.rect.left; column < result.rect.right; ++column, ++index)
      alpha[index] = uint8_t(alpha[index] * (sample(row, column) / 255.0f));
}

}  // namespace

// PsdRect takes top, left, bottom and right, so the canvas spans rows 0 to height and columns 0 to
// width of the file header.
PsdRect PsdDocument::canvas() const { return {0, 0, int32_t(fileHeader.height), int32_t(fileHeader.width)}; }

PsdPixel PsdDocument::resultPixel(int64_t row, int64_t column) const { return pixelAt(result, row, column); }

// Alpha names follow the colour channels. In an RGB file the second name, index 1, is channel 3 +
// 1 = 4. The first matching name wins, and no match gives -1.
int PsdDocument::findAlphaChannel(const CodePointString& alphaName) const {
  for (std::size_t i = 0; i < alphaNames.size(); ++i)
    if (alphaNames[i] == alphaName) {
      // A name beyond the file's channels names nothing that can be read.
      std::size_t channel = std::size_t(psdColorChannelCount(fileHeader.mode)) + i;
      return channel < compositeImage.channels.size() ? int(channel) : -1;
    }
  return -1;
}

PsdReadCode PsdDocument::composite(const CodePointString& colorName, const CodePointString& alphaName) {
  CodePointString color = colorName, alpha = alphaName;
  // If either name is empty, both fall back to the defaults. For example, an empty colour name
  // with any alpha name reads the merged image with the "Transparency" channel.
  if (color.empty() || alpha.empty()) {
    color = CodePointString::fromAscii("Composite");
    alpha = CodePointString::fromAscii("Transparency");
  }
  const int alphaChannel = findAlphaChannel(alpha);
  // opaque comes from the caller's alpha name, not the substituted one, so a missing alpha name
  // keeps the merged image opaque.
  if (color.equalsAscii("Composite"))
    return compositeMerged(alpha, alphaName.empty(), alphaChannel);
  // Any other colour name is taken as the name of a top-level group.
  return compositeNamedGroup(color, alpha, alphaChannel);
}

PsdReadCode PsdDocument::compositeMerged(const CodePointString& alphaName, bool opaque, int alphaChannel) {
  // The output is sized to the whole canvas before the planes are moved into it.
  prepareOutput(canvas());
  // Clamped, so a file with fewer channels than its mode expects reads only the channels it has.
  const std::size_t colorCount =
      std::min<std::size_t>(std::size_t(psdColorChannelCount(fileHeader.mode)), compositeImage.channels.size());
  // Depth is reduced before conversion or bit expansion, since both read one byte per sample. The
  // chosen alpha channel is reduced too, because the scaling at the end samples it.
  for (std::size_t i = 0; i < colorCount; ++i)
    compositeImage.channels[i].reduceTo8Bit(fileHeader.depth);
  if (alphaChannel >= 0)
    compositeImage.channels[std::size_t(alphaChannel)].reduceTo8Bit(fileHeader.depth);
  const bool bitmap = fileHeader.mode == psdBitmap;
  // Bitmap data stays as bits here, and compositeToOutput expands them.
  if (!bitmap)
    convertComposite(alphaChannel);
  compositeToOutput();

  // "Default", an absent alpha name, or a name that found no channel leaves the result opaque, as
  // compositeToOutput made it.
  if (alphaName.equalsAscii("Default") || opaque || alphaChannel < 0)
    return psdOk;
  if (bitmap) {
    // A bitmap document's alpha channel is 1-bit data like its colour channel.
    const PsdChannel& alpha = compositeImage.channels[std::size_t(alphaChannel)];
    // alphaChannel still indexes the untouched channel list, since a bitmap document skips
    // convertComposite.
    scaleResultAlpha(result, [&](int64_t row, int64_t column) { return bitmapSample(alpha, row, column); });
  } else {
    // After convertComposite, the chosen alpha plane sits at psdAlpha whatever its original index.
    // compositeToOutput moved only the colour planes out.
    const PsdChannel& alpha = compositeImage.channels[psdAlpha];
    scaleResultAlpha(result, [&](int64_t row, int64_t column) { return alpha.sampleAt(row, column); });
  }
  return psdOk;
}

PsdReadCode PsdDocument::compositeNamedGroup(const CodePointString& colorName, const CodePointString& alphaName,
                                             int alphaChannel) {
  // Parent and children links are set here, before a group can be recognised as top-level by its
  // missing parent.
  PsdReadCode code = buildLayerTree();
  if (code != psdOk)
    return code;
  PsdLayer* group = nullptr;
  // The first record in stored order that matches is taken.
  for (PsdLayer& layer : layers)
    if (layer.name == colorName && !layer.parent && layer.kind == PsdLayerKind::group && layer.visible) {
      group = &layer;
      break;
    }
  // Only top-level visible groups can be asked for; a name that matches none names nothing to load.
  if (!group)
    return psdInvalidStructure;

  group->computeBounds();
  // The group's own blend mode is not applied against the empty output, so anything but dissolve
  // becomes normal. This also stops a pass-through key from drawing the children straight into the
  // output.
  if (!group->hasBlendKey("diss"))
    setBlendKey(*group, "norm");
  // Compositing works on the group's bounds within the canvas. cropOutputToCanvas then widens the
  // result to the full canvas.
  prepareOutput(group->bounds.intersect(canvas()));
  compositeGroup(*group, result);
  cropOutputToCanvas();

  // The merged path never ran, so the alpha channel is reduced to 8 bits here before sampleAt
  // reads it.
  if (alphaChannel >= 0)
    compositeImage.channels[std::size_t(alphaChannel)].reduceTo8Bit(fileHeader.depth);
  if (alphaName.equalsAscii("Default"))
    return psdOk;
  // Transparent pixels become white and the result opaque, unless an alpha channel of the file says otherwise.
  std::vector<uint8_t>& red = result.channels[psdRed].data;
  std::vector<uint8_t>& green = result.channels[psdGreen].data;
  std::vector<uint8_t>& blue = result.channels[psdBlue].data;
  std::vector<uint8_t>& alpha = result.channels[psdAlpha].data;
  // Only alpha of exactly 0 turns white. A partly transparent pixel keeps its colour and becomes
  // opaque.
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    if (alpha[i] == 0)
      red[i] = green[i] = blue[i] = 255;
    alpha[i] = 255;
  }
  // The now opaque alpha is scaled by the channel, so a sample of 0 makes a pixel fully
  // transparent again over its white or original colour.
  if (alphaChannel >= 0) {
    const PsdChannel& channel = compositeImage.channels[std::size_t(alphaChannel)];
    scaleResultAlpha(result, [&](int64_t row, int64_t column) { return channel.sampleAt(row, column); });
  }
  return psdOk;
}

// Records are stored bottom first, so the walk starts at the last record, the topmost. Each record
// becomes a child of the group open at that point. A group record then opens itself, and a group
// end record, added to the group it closes, closes it.
PsdReadCode PsdDocument::buildLayerTree() {
  PsdLayer* current = nullptr;
  int depth = 0;
  // The post-decrement condition reaches index 0 without the unsigned index wrapping into the loop
  // body.
  for (std::size_t i = layers.size(); i-- > 0;) {
    PsdLayer& layer = layers[i];
    // parent and children are raw pointers into layers, valid only while that vector is not
    // reallocated.
    layer.parent = current;
    if (current)
      current->children.push_back(&layer);
    if (layer.kind == PsdLayerKind::group) {
      current = &layer;
      // depth counts the groups still open, so maxGroupDepth + 1 nested groups with no end records
      // are refused.
      if (++depth > maxGroupDepth)
        return psdInvalidStructure;
    } else if (layer.kind == PsdLayerKind::groupEnd && current) {
      // A group end with no open group closes nothing.
      current = current->parent;
      --depth;
    }
  }
  for (PsdLayer& layer : layers) {
    // Only a group closed by its end record loses that record; a group left open keeps all of its children.
    if (!layer.children.empty() && layer.children.back()->kind == PsdLayerKind::groupEnd)
      layer.children.pop_back();
    // Children were collected top first. Reversing puts them bottom first, the order
    // compositeGroup draws them in.
    std::reverse(layer.children.begin(), layer.children.end());
  }
  return psdOk;
}

void PsdDocument::prepareOutput(const PsdRect& area) {
  // bounds is set to match the area that resetRgba gives the buffers.
  result.resetRgba(area);
  result.bounds = area;
}

void PsdDocument::compositeGroup(PsdLayer& group, PsdLayer& destination) {
  // An empty, hidden or fully transparent group draws nothing and loads nothing.
  if (group.children.empty() || !group.visible || group.opacity == 0)
    return;
  // Pass-through groups are loaded too, because compositeLayer reads the mask of every
  // pass-through ancestor.
  group.loadChannels(file, fileHeader.depth, fileHeader.mode, colorTableData(), canvas());
  const bool passThrough = group.hasBlendKey("pass");
  // A pass-through group has no buffer of its own, so its children draw straight into the
  // destination. Otherwise they draw into the group's buffer, cleared to its bounds within the
  // canvas, and the group is then drawn onto the destination as one layer.
  PsdLayer& target = passThrough ? destination : group;
  if (!passThrough)
    group.resetRgba(group.bounds.intersect(canvas()));
  for (PsdLayer* child : group.children) {
    if (child->kind == PsdLayerKind::group)
      compositeGroup(*child, target);
    else if (child->kind == PsdLayerKind::layer)
      compositeLayer(*child, target);
  }
  if (!passThrough)
    compositeLayer(group, destination);
  // Released only after the children, which draw into this group's buffer or read its mask.
  group.releaseChannels();
}

void PsdDocument::compositeLayer(PsdLayer& layer, PsdLayer& destination) {
  if (!layer.visible)
    return;
  // A group record reaching here already holds its composited buffer. Only ordinary layers load
  // channels and take in their clipped layers.
  const bool ordinary = layer.kind == PsdLayerKind::layer;
  if (ordinary) {
    layer.loadChannels(file, fileHeader.depth, fileHeader.mode, colorTableData(), canvas());
    // Clipped layers are blended into the base's colour before the base's own opacity and mask
    // apply.
    blendClippedLayers(layer);
  }

  float opacity = layer.opacity / 255.0f;
  // Dissolve makes alpha all-or-nothing per pixel. An ordinary layer's pixel becomes 255 when
  // alpha × opacity × mask exceeds the next draw, and 0 otherwise. Values of exactly 0 or 1 take
  // no draw, so they do not shift the sequence.
  if (layer.hasBlendKey("diss")) {
    // A new generator per layer, so every dissolve layer sees the same sequence of draws.
    PsdDissolveRandom random;
    std::vector<uint8_t>& alpha = layer.channels[psdAlpha].data;
    std::size_t index = 0;
    for (int64_t row = layer.rect.top; row < layer.rect.bottom; ++row)
      for (int64_t column = layer.rect.left; column < layer.rect.right; ++column, ++index) {
        const float m = layer.maskValue(row, column);
        if (ordinary) {
          const float v = alpha[index] / 255.0f * opacity * m;
          alpha[index] = v == 0.0f ? 0 : (v == 1.0f ? 255 : (v > random.draw() ? 255 : 0));
        } else {
          // A group's pixel keeps its own alpha when the draw is below mask × opacity, and is
          // cleared otherwise.
          const float v = m * opacity;
          if (v == 0.0f || (v != 1.0f && !(random.draw() < v)))
            alpha[index] = 0;
        }
      }
    // Mask and opacity are now folded into alpha. Clearing them and switching to normal stops the
    // blend below from applying them a second time.
    layer.mask.reset();
    setBlendKey(layer, "norm");
    opacity = 1.0f;
  }
  // Pass-through ancestors are never drawn as layers, so their opacities multiply into this
  // layer's: an ancestor opacity of 128 multiplies it by about 0.502. The walk stops at the first
  // ancestor that is not pass-through.
  for (const PsdLayer* ancestor = layer.parent; ancestor && ancestor->hasBlendKey("pass");
       ancestor = ancestor->parent)
    opacity = opacity * ancestor->opacity / 255.0f;

  // Both layers' channels cover their rects exactly, one byte per pixel: rows are walked by index.
  bool masked = layer.mask != nullptr;
  // The same chain decides whether maskChainValue is needed. With no mask anywhere, the factor is
  // 1.
  for (const PsdLayer* ancestor = layer.parent; ancestor && ancestor->hasBlendKey("pass"); ancestor = ancestor->parent)
    masked = masked || ancestor->mask;
  const PsdBlendFunction blend = psdBlendFunction(psdBlendRow(layer.blendKey));
  // Only the part of the layer inside the destination's rect is drawn.
  const PsdRect area = layer.rect.intersect(destination.rect);
  for (int64_t row = area.top; row < area.bottom; ++row) {
    std::size_t from = layer.rect.indexOf(row, area.left);
    std::size_t to = destination.rect.indexOf(row, area.left);
    for (int64_t column = area.left; column < area.right; ++column, ++from, ++to) {
      PsdPixel source = pixelAt(layer, from);
      source.a = source.a * opacity * (masked ? layer.maskChainValue(row, column) : 1.0f);
      PsdPixel out;
      // The destination pixel is the backdrop, and the blend result overwrites it in place.
      blend(pixelAt(destination, to), source, out);
      storeColor(destination, to, out);
      destination.channels[psdAlpha].data[to] = psdByteFromUnit(out.a);
    }
  }
  // A group's channels are released by compositeGroup once its children are done.
  if (ordinary)
    layer.releaseChannels();
}

// layers is stored bottom first, so the records after base are the ones above it. A hidden clipped
// layer is skipped, but it does not end the chain.
void PsdDocument::blendClippedLayers(PsdLayer& base) {
  // The chain ends at a group marker: a group record clipped onto a layer would replace the buffers of the group
  // being composited.
  for (std::size_t i = std::size_t(&base - layers.data()) + 1;
       i < layers.size() && layers[i].clipping != 0 && layers[i].kind == PsdLayerKind::layer; ++i) {
    PsdLayer& clipped = layers[i];
    if (!clipped.visible)
      continue;
    clipped.loadChannels(file, fileHeader.depth, fileHeader.mode, colorTableData(), canvas());
    const PsdBlendFunction blend = psdBlendFunction(psdBlendRow(clipped.blendKey));
    const PsdRect area = clipped.rect.intersect(base.rect);
    for (int64_t row = area.top; row < area.bottom; ++row)
      for (int64_t column = area.left; column < area.right; ++column) {
        PsdPixel backdrop = pixelAt(base, row, column);
        // The base's mask counts only in the backdrop alpha given to the blend. The base's stored
        // alpha is never written, so clipped colour shows only where the base does.
        backdrop.a = base.maskValue(row, column) * base.channels[psdAlpha].sampleAt(row, column) / 255.0f;
        PsdPixel source = pixelAt(clipped, row, column);
        // Opacity and alpha are bytes and the mask a fraction: 255 × 255 × 1 / 255 / 255 gives 1.
        source.a = clipped.opacity / 255.0f * clipped.channels[psdAlpha].sampleAt(row, column) *
                   clipped.maskValue(row, column) / 255.0f;
        PsdPixel out;
        blend(backdrop, source, out);
        storeColor(base, base.rect.indexOf(row, column), out);
      }
    // Marked hidden so that compositeGroup does not draw it again on its own.
    clipped.visible = false;
    clipped.releaseChannels();
  }
}

void PsdDocument::convertComposite(int alphaChannel) {
  // convert may be null, which leaves every pixel black.
  const PsdColorConverter convert = psdColorConverter(fileHeader.mode);
  const std::size_t colorCount =
      std::min<std::size_t>(std::size_t(psdColorChannelCount(fileHeader.mode)), compositeImage.channels.size());
  const PsdRect& area = compositeImage.rect;
  // One plane at one byte per sample. The shortcut below needs each RGB plane to be exactly this
  // size.
  const std::size_t pixels = std::size_t(area.area());
  // Whole RGB planes are already what the conversion would make.
  if (fileHeader.mode == psdRgb && colorCount == 3 && compositeImage.channels[0].data.size() == pixels &&
      compositeImage.channels[1].data.size() == pixels && compositeImage.channels[2].data.size() == pixels) {
    // A chosen alpha past slot psdAlpha is moved there, so later code finds it at psdAlpha. The
    // trailing channels are then dropped.
    if (alphaChannel > psdAlpha) {
      compositeImage.channels[psdAlpha] = std::move(compositeImage.channels[std::size_t(alphaChannel)]);
      compositeImage.channels[psdAlpha].id = psdTransparencyId;
    }
    compositeImage.channels.resize(alphaChannel >= 0 ? 4 : 3);
    return;
  }
  PsdLayer converted;
  // A fresh RGBA buffer over the composite's rect. Its alpha plane is dropped when no alpha
  // channel was chosen.
  converted.resetRgba(area);
  if (alphaChannel < 0)
    converted.channels.pop_back();
  std::size_t index = 0;
  for (int64_t row = area.top; row < area.bottom; ++row)
    for (int64_t column = area.left; column < area.right; ++column, ++index) {
      // Unused slots stay 0, so a grayscale pixel passes {value, 0, 0, 0}.
      uint8_t source[4] = {};
      for (std::size_t c = 0; c < colorCount; ++c)
        source[c] = compositeImage.channels[c].sampleAt(row, column);
      uint8_t rgb[3] = {};
      if (convert)
        convert(source, colorTableData(), rgb);
      for (int c = 0; c < 3; ++c)
        converted.channels[std::size_t(c)].data[index] = rgb[c];
      if (alphaChannel >= 0)
        converted.channels[psdAlpha].data[index] =
            compositeImage.channels[std::size_t(alphaChannel)].sampleAt(row, column);
    }
  // Afterwards the list holds three colour planes and, if one was chosen, alpha at psdAlpha. The
  // original channel indices no longer apply.
  compositeImage.channels = std::move(converted.channels);
}

void PsdDocument::compositeToOutput() {
  const PsdRect& area = compositeImage.rect;
  // An empty rect leaves the result as prepareOutput made it.
  if (area.isEmpty())
    return;
  const bool bitmap = fileHeader.mode == psdBitmap;
  // The planes are moved, so the composite's colour data is empty afterwards. Only its alpha plane
  // remains for compositeMerged to sample.
  if (!bitmap) {
    // The converted composite covers the result exactly: its colour planes become the result's.
    for (int c = 0; c < 3; ++c)
      result.channels[std::size_t(c)].data = std::move(compositeImage.channels[std::size_t(c)].data);
    result.channels[psdAlpha].data.assign(std::size_t(area.area()), 255);
    return;
  }
  std::size_t index = 0;
  for (int64_t row = area.top; row < area.bottom; ++row)
    for (int64_t column = area.left; column < area.right; ++column, ++index) {
      // Each bit becomes 0 or 255 in all three colour planes.
      const uint8_t value = bitmapSample(compositeImage.channels[0], row, column);
      for (int c = 0; c < 3; ++c)
        result.channels[std::size_t(c)].data[index] = value;
      result.channels[psdAlpha].data[index] = 255;
    }
}

void PsdDocument::cropOutputToCanvas() {
  PsdLayer cropped;
  // A canvas-size buffer, which keeps its reset values wherever the result does not reach.
  cropped.resetRgba(canvas());
  const PsdRect area = result.rect.intersect(canvas());
  // sampleAt reads the result by canvas coordinates, so the result's rect may start anywhere
  // within the canvas.
  for (int64_t row = area.top; row < area.bottom; ++row)
    for (int64_t column = area.left; column < area.right; ++column)
      for (std::size_t c = 0; c < 4; ++c)
        cropped.channels[c].data[cropped.rect.indexOf(row, column)] = result.channels[c].sampleAt(row, column);
  result.channels = std::move(cropped.channels);
  // bounds is reset too, so it no longer holds the group's extent.
  result.rect = result.bounds = canvas();
}
