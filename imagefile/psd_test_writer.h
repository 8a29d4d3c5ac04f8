// Test-only writer of small PSD files: header, colour mode data, image resources, layer records with channels,
// masks, names, group markers and blend keys, and the composite image. Fields that the reader checks can be set
// to hostile values to craft broken files.
#pragma once

#include <zlib.h>

#include <array>
#include <cmath>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imagefile/psd_document.h"

namespace psdtest {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& out, unsigned v) { out.push_back(uint8_t(v)); }
inline void put16(Bytes& out, unsigned v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xffff);
}
inline void putTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
inline void putBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
inline void padTo(Bytes& out, std::size_t start, std::size_t multiple) {
  while ((out.size() - start) % multiple != 0)
    out.push_back(0);
}

// PackBits: runs of three or more equal bytes as repeats, the rest as literals.
inline Bytes packBits(const Bytes& row) {
  Bytes out;
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i])
      ++run;
    if (run >= 3) {
      put8(out, unsigned(257 - run));
      put8(out, row[i]);
      i += run;
      continue;
    }
    std::size_t start = i, count = 0;
    while (i < row.size() && count < 128) {
      if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2])
        break;
      ++i;
      ++count;
    }
    put8(out, unsigned(count - 1));
    out.insert(out.end(), row.begin() + long(start), row.begin() + long(i));
  }
  return out;
}

// A channel as it is stored: its compression value and its encoded bytes.
struct Channel {
  int16_t id = 0;
  uint16_t compression = 0;
  Bytes payload;
  int64_t lengthOverride = -1;  // the length written in the record, when not the real one
};

inline Channel rawChannel(int16_t id, Bytes samples) { return {id, 0, std::move(samples), -1}; }

inline Channel packBitsChannel(int16_t id, const Bytes& samples, std::size_t rowBytes) {
  Channel channel{id, 1, {}, -1};
  std::vector<Bytes> rows;
  for (std::size_t start = 0; start < samples.size(); start += rowBytes)
    rows.push_back(packBits(Bytes(samples.begin() + long(start), samples.begin() + long(start + rowBytes))));
  for (const Bytes& row : rows)
    put16(channel.payload, unsigned(row.size()));
  for (const Bytes& row : rows)
    putBytes(channel.payload, row);
  return channel;
}

// zlib, optionally with the horizontal prediction of 8- or 16-bit samples applied first.
inline Channel zipChannel(int16_t id, Bytes samples, std::size_t rowSamples, int depth, bool predict) {
  if (predict) {
    std::size_t rowBytes = rowSamples * std::size_t(depth / 8);
    for (std::size_t start = 0; start < samples.size(); start += rowBytes) {
      if (depth == 8) {
        for (std::size_t i = start + rowBytes - 1; i > start; --i)
          samples[i] = uint8_t(samples[i] - samples[i - 1]);
      } else {
        for (std::size_t i = start + rowBytes - 2; i > start; i -= 2) {
          unsigned v = (samples[i] << 8 | samples[i + 1]) - (samples[i - 2] << 8 | samples[i - 1]);
          samples[i] = uint8_t(v >> 8);
          samples[i + 1] = uint8_t(v);
        }
      }
    }
  }
  uLongf size = compressBound(uLong(samples.size()));
  Bytes packed(size);
  compress(packed.data(), &size, samples.data(), uLong(samples.size()));
  packed.resize(size);
  return {id, uint16_t(predict ? 3 : 2), std::move(packed), -1};
}

struct Mask {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  uint8_t defaultColor = 0;
  uint8_t flags = 0;  // 2 disabled, 4 inverted
  uint32_t length = 20;
};

struct Layer {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<Channel> channels;
  std::string blendKey = "norm";
  uint8_t opacity = 255;
  uint8_t clipping = 0;
  uint8_t flags = 0;  // 2 hidden
  bool hasMask = false;
  Mask mask;
  std::u16string name;  // written as "luni" when not empty
  int fill = -1;        // "iOpa" when 0..255
  int sectionType = 0;  // "lsct" when not 0: 1 or 2 group, 3 group end
  std::string sectionKey;  // the blend key of a 12-byte "lsct" block
  Bytes extraBlocks;       // further additional blocks, written as they are
  int channelCountOverride = -1;    // the channel count written, when not the real one
  int64_t extraLengthOverride = -1;  // the extra data length written, when not the real one
};

// A layer of one colour per pixel, given row by row as RGBA, stored raw: transparency first, then R, G, B.
inline Layer rgbaLayer(int32_t top, int32_t left, int32_t bottom, int32_t right,
                       const std::vector<std::array<uint8_t, 4>>& pixels, const std::string& blendKey = "norm") {
  Layer layer;
  layer.top = top;
  layer.left = left;
  layer.bottom = bottom;
  layer.right = right;
  layer.blendKey = blendKey;
  const int order[4] = {3, 0, 1, 2};
  const int16_t ids[4] = {-1, 0, 1, 2};
  for (int c = 0; c < 4; ++c) {
    Bytes samples;
    for (const auto& p : pixels)
      samples.push_back(p[std::size_t(order[c])]);
    layer.channels.push_back(rawChannel(ids[c], samples));
  }
  return layer;
}

// The same colour in every pixel of the rect.
inline Layer solidLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, std::array<uint8_t, 4> rgba,
                        const std::string& blendKey = "norm") {
  std::size_t count = std::size_t(bottom - top) * std::size_t(right - left);
  return rgbaLayer(top, left, bottom, right, std::vector<std::array<uint8_t, 4>>(count, rgba), blendKey);
}

inline Layer groupLayer(const std::u16string& name, const std::string& blendKey = "norm", uint8_t opacity = 255) {
  Layer layer;
  layer.name = name;
  layer.sectionType = 1;
  layer.sectionKey = blendKey;
  layer.blendKey = blendKey;
  layer.opacity = opacity;
  return layer;
}

inline Layer groupEnd() {
  Layer layer;
  layer.name = u"</Layer group>";
  layer.sectionType = 3;
  return layer;
}

inline Bytes alphaNamesResource(const std::vector<std::u16string>& names) {
  Bytes data;
  for (const auto& name : names) {
    put32(data, uint32_t(name.size() + 1));
    for (char16_t unit : name)
      put16(data, unit);
    put16(data, 0);
  }
  return data;
}

struct Resource {
  uint16_t id = 0;
  Bytes data;
  std::string name;
  std::string signature = "8BIM";
  int64_t sizeOverride = -1;  // the data size written, when not the real one
};

struct Document {
  uint16_t channels = 3;
  uint32_t width = 1, height = 1;
  uint16_t depth = 8;
  uint16_t mode = 3;
  std::string signature = "8BPS";
  uint16_t version = 1;
  Bytes colorModeData;
  std::vector<Resource> resources;
  bool writeLayerSection = true;
  std::vector<Layer> layers;
  bool negativeLayerCount = false;
  int layerCountOverride = -1;  // the layer count written, when not the real one
  Bytes extraLayerSectionBlocks;  // additional blocks of the layer and mask section ("Lr16" and others)
  uint16_t compositeCompression = 0;
  std::vector<Bytes> composite;  // one raw channel each; empty means zero bytes of the right size

  std::size_t compositeRowBytes() const {
    return mode == 0 ? (width + 7) / 8 : std::size_t(depth / 8) * width;
  }

  static Bytes layerRecord(const Layer& layer) {
    Bytes out;
    put32(out, uint32_t(layer.top));
    put32(out, uint32_t(layer.left));
    put32(out, uint32_t(layer.bottom));
    put32(out, uint32_t(layer.right));
    put16(out, unsigned(layer.channelCountOverride >= 0 ? size_t(layer.channelCountOverride) : layer.channels.size()));
    for (const Channel& channel : layer.channels) {
      put16(out, uint16_t(channel.id));
      put32(out, channel.lengthOverride >= 0 ? uint32_t(channel.lengthOverride)
                                             : uint32_t(channel.payload.size() + 2));
    }
    putTag(out, "8BIM");
    putTag(out, layer.blendKey.c_str());
    put8(out, layer.opacity);
    put8(out, layer.clipping);
    put8(out, layer.flags);
    put8(out, 0);
    Bytes extra;
    if (layer.hasMask) {
      put32(extra, layer.mask.length);
      std::size_t start = extra.size();
      put32(extra, uint32_t(layer.mask.top));
      put32(extra, uint32_t(layer.mask.left));
      put32(extra, uint32_t(layer.mask.bottom));
      put32(extra, uint32_t(layer.mask.right));
      put8(extra, layer.mask.defaultColor);
      put8(extra, layer.mask.flags);
      while (extra.size() - start < layer.mask.length)
        extra.push_back(0);
    } else {
      put32(extra, 0);
    }
    put32(extra, 0);  // blending ranges
    put8(extra, 0);   // legacy name, padded to four bytes
    put8(extra, 0);
    put8(extra, 0);
    put8(extra, 0);
    if (!layer.name.empty()) {
      putTag(extra, "8BIM");
      putTag(extra, "luni");
      put32(extra, uint32_t(4 + layer.name.size() * 2));
      put32(extra, uint32_t(layer.name.size()));
      for (char16_t unit : layer.name)
        put16(extra, unit);
    }
    if (layer.fill >= 0) {
      putTag(extra, "8BIM");
      putTag(extra, "iOpa");
      put32(extra, 4);
      put8(extra, unsigned(layer.fill));
      put8(extra, 0);
      put8(extra, 0);
      put8(extra, 0);
    }
    if (layer.sectionType != 0) {
      putTag(extra, "8BIM");
      putTag(extra, "lsct");
      bool withKey = !layer.sectionKey.empty();
      put32(extra, withKey ? 12 : 4);
      put32(extra, uint32_t(layer.sectionType));
      if (withKey) {
        putTag(extra, "8BIM");
        putTag(extra, layer.sectionKey.c_str());
      }
    }
    putBytes(extra, layer.extraBlocks);
    put32(out, layer.extraLengthOverride >= 0 ? uint32_t(layer.extraLengthOverride) : uint32_t(extra.size()));
    putBytes(out, extra);
    return out;
  }

  // The layer information structure: length, count, records, channel data, padded to four bytes.
  static Bytes layerInfo(const std::vector<Layer>& layers, bool negativeCount, int countOverride = -1) {
    Bytes body;
    int count = countOverride >= 0 ? countOverride : int(layers.size());
    put16(body, uint16_t(negativeCount ? -count : count));
    for (const Layer& layer : layers)
      putBytes(body, layerRecord(layer));
    for (const Layer& layer : layers)
      for (const Channel& channel : layer.channels) {
        put16(body, channel.compression);
        putBytes(body, channel.payload);
      }
    padTo(body, 0, 4);
    Bytes out;
    put32(out, uint32_t(body.size()));
    putBytes(out, body);
    return out;
  }

  Bytes bytes() const {
    Bytes out;
    putTag(out, signature.c_str());
    put16(out, version);
    for (int i = 0; i < 6; ++i)
      put8(out, 0);
    put16(out, channels);
    put32(out, height);
    put32(out, width);
    put16(out, depth);
    put16(out, mode);

    put32(out, uint32_t(colorModeData.size()));
    putBytes(out, colorModeData);

    Bytes resourceSection;
    for (const Resource& resource : resources) {
      putTag(resourceSection, resource.signature.c_str());
      put16(resourceSection, resource.id);
      std::size_t nameStart = resourceSection.size();
      put8(resourceSection, unsigned(resource.name.size()));
      resourceSection.insert(resourceSection.end(), resource.name.begin(), resource.name.end());
      padTo(resourceSection, nameStart, 2);
      put32(resourceSection, resource.sizeOverride >= 0 ? uint32_t(resource.sizeOverride)
                                                        : uint32_t(resource.data.size()));
      putBytes(resourceSection, resource.data);
      if (resource.data.size() % 2)
        put8(resourceSection, 0);
    }
    put32(out, uint32_t(resourceSection.size()));
    putBytes(out, resourceSection);

    if (writeLayerSection && (!layers.empty() || !extraLayerSectionBlocks.empty())) {
      Bytes section = layers.empty() ? Bytes{0, 0, 0, 0} : layerInfo(layers, negativeLayerCount, layerCountOverride);
      put32(section, 0);  // global layer mask information
      putBytes(section, extraLayerSectionBlocks);
      put32(out, uint32_t(section.size()));
      putBytes(out, section);
    } else {
      put32(out, 0);
    }

    put16(out, compositeCompression);
    std::size_t rowBytes = compositeRowBytes();
    std::vector<Bytes> planes = composite;
    planes.resize(channels, Bytes(rowBytes * height, 0));
    if (compositeCompression == 1) {
      std::vector<Bytes> rows;
      for (const Bytes& plane : planes)
        for (std::size_t r = 0; r < height; ++r)
          rows.push_back(packBits(Bytes(plane.begin() + long(r * rowBytes), plane.begin() + long((r + 1) * rowBytes))));
      for (const Bytes& row : rows)
        put16(out, unsigned(row.size()));
      for (const Bytes& row : rows)
        putBytes(out, row);
    } else {
      for (const Bytes& plane : planes)
        putBytes(out, plane);
    }
    return out;
  }
};

// An "8BIM" additional block with the given key and body.
inline Bytes additionalBlock(const char* key, const Bytes& body) {
  Bytes out;
  putTag(out, "8BIM");
  putTag(out, key);
  put32(out, uint32_t(body.size()));
  putBytes(out, body);
  return out;
}

// The bytes as an open, rewound temporary file (removed when closed).
inline std::FILE* openBytes(const Bytes& bytes) {
  std::FILE* file = std::tmpfile();
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  return file;
}

// A document read and composited from written bytes, as the loader does it.
struct Loaded {
  PsdReadCode readCode = psdOk;
  PsdReadCode compositeCode = psdOk;
  std::unique_ptr<PsdDocument> document;

  // The result's pixel as bytes.
  std::array<int, 4> pixel(int row, int column) const {
    PsdPixel p = document->resultPixel(row, column);
    return {int(std::lround(p.r * 255)), int(std::lround(p.g * 255)), int(std::lround(p.b * 255)),
            int(std::lround(p.a * 255))};
  }
  PsdReadCode code() const { return readCode != psdOk ? readCode : compositeCode; }
};

inline Loaded load(const Document& document, const char* colorName, const char* alphaName) {
  Loaded loaded;
  loaded.document = std::make_unique<PsdDocument>(openBytes(document.bytes()));
  CodePointString color = CodePointString::fromUtf8(colorName), alpha = CodePointString::fromUtf8(alphaName);
  loaded.readCode = loaded.document->read(color);
  if (loaded.readCode == psdOk)
    loaded.compositeCode = loaded.document->composite(color, alpha);
  return loaded;
}

using Pixel = std::array<int, 4>;

}  // namespace psdtest
