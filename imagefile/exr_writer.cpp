#include "imagefile/exr_writer.h"

#include <ImfChannelList.h>
#include <ImfFloatAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIntAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfOutputFile.h>
#include <half.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "bitmaps/pixels/ref_counter.h"
#include "imagefile/exr_attributes.h"
#include "imagefile/exr_glue.h"

namespace {

const char* const kChannelNames[] = {"R", "G", "B", "A"};

void insertCameraAttributes(Imf::Header& header, const ExrCameraAttributes& camera) {
  header.insert("cameraTransform", Imf::M44fAttribute(camera.transform));
  header.insert("cameraProjection", Imf::IntAttribute(camera.projection));
  const std::pair<const char*, float> values[] = {
      {"cameraAperture", camera.aperture},       {"cameraFov", camera.fov},
      {"cameraTargetDistance", camera.targetDistance}, {"cameraNearRange", camera.nearRange},
      {"cameraFarRange", camera.farRange},       {"cameraNearClip", camera.nearClip},
      {"cameraFarClip", camera.farClip},         {"cameraFocalLength", camera.focalLength},
      {"cameraFNumber", camera.fNumber},
  };
  for (const auto& [name, value] : values)
    header.insert(name, Imf::FloatAttribute(value));
}

// A parse error is reported and the file is still written, without the attributes after it.
void insertExtraAttributes(Imf::Header& header, const std::string& text) {
  if (text.empty())
    return;
  const KUtils::ErrorChain error = WriteEXRExtraAttributes(header, text.c_str());
  if (error.isError()) {
    char message[512];
    error.toText(message, sizeof message);
    std::cerr << message << std::endl;
  }
}

// Writes the row buffer as file row `row`: the slices are shifted so that this row reads the buffer's start.
void writeRow(Imf::OutputFile& file, float* rowBuffer, int channels, Imf::PixelType type, size_t yStride, int row) {
  char* base = reinterpret_cast<char*>(rowBuffer) - static_cast<std::ptrdiff_t>(yStride) * row;
  Imf::FrameBuffer frameBuffer;
  for (int c = 0; c < channels; ++c)
    frameBuffer.insert(kChannelNames[c], Imf::Slice(type, base + 4 * c, 16, yStride, 1, 1, 0.0));
  file.setFrameBuffer(frameBuffer);
  file.writePixels(1);
}

// The rows OpenEXR compresses together into one chunk of a scan-line file.
int linesPerChunk(Imf::Compression compression) {
  switch (compression) {
    case Imf::ZIP_COMPRESSION:
    case Imf::PXR24_COMPRESSION: return 16;
    case Imf::PIZ_COMPRESSION:
    case Imf::B44_COMPRESSION:
    case Imf::B44A_COMPRESSION:
    case Imf::DWAA_COMPRESSION: return 32;
    case Imf::DWAB_COMPRESSION: return 256;
    default: return 1;
  }
}

// Half samples go in place, in the first two bytes of each float.
void convertRowToHalf(float* rowBuffer, int width) {
  for (int i = 0; i < width * 4; ++i) {
    const uint16_t bits = half(rowBuffer[i]).bits();
    std::memcpy(&rowBuffer[i], &bits, sizeof bits);
  }
}

}  // namespace

ExrWriteSettings& exrWriteSettings() {
  static ExrWriteSettings settings;
  return settings;
}

Imf::Compression exrCompression(int code) {
  switch (code) {
    case 1: return Imf::NO_COMPRESSION;
    case 2: return Imf::RLE_COMPRESSION;
    case 3: return Imf::ZIPS_COMPRESSION;
    case 4: return Imf::ZIP_COMPRESSION;
    case 5: return Imf::PIZ_COMPRESSION;
    case 6: return Imf::PXR24_COMPRESSION;
    default: return Imf::ZIP_COMPRESSION;
  }
}

KUtils::ErrorChain WriteExrFile(const char* path, ExrImageSource& source, int colourChannel, int alphaChannel) {
  const ExrWriteSettings& settings = exrWriteSettings();
  const int w = source.width();
  const int h = source.height();
  KUtils::RefArray<float> rowBuffer;
  if (!rowBuffer.allocate(w * 4))
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_MEMORY);
  const bool withAlpha = alphaChannel >= 0;
  const int channels = withAlpha ? 4 : 3;
  const Imf::PixelType type = settings.bitsPerChannel == 32 ? Imf::FLOAT : Imf::HALF;
  const size_t yStride = static_cast<size_t>(w) * 16;
  const Imf::Compression compression = exrCompression(settings.compression);
  bool written = true;
  try {
    Imf::Header header(w, h, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f, Imf::INCREASING_Y, compression);
    insertExtraAttributes(header, settings.extraAttributes);
    if (settings.writeCamera)
      insertCameraAttributes(header, settings.camera);
    for (int c = 0; c < channels; ++c)
      header.channels().insert(kChannelNames[c], Imf::Channel(type));
    Imf::OutputFile file(path, header, exrThreadCount());
    int row = 0;
    for (; row < h; ++row) {
      ImgRect rect;
      rect.x0 = 0;
      rect.y0 = row;
      rect.x1 = w;
      rect.y1 = row + 1;
      rect.width = w;
      rect.height = 1;
      if (!source.fetch(colourChannel, alphaChannel, rect, kExrFetchFormatFloatRGBA, w * 16, rowBuffer.data(), 0, 0, 0))
        break;
      if (type == Imf::HALF)
        convertRowToHalf(rowBuffer.data(), w);
      writeRow(file, rowBuffer.data(), channels, type, yStride, row);
    }
    if (row < h) {
      written = false;
      // OpenEXR writes a chunk only once all its rows are given, so the rows fetched before the failure
      // would be lost with their chunk: the rest of that chunk is written as zeros (the same bytes as
      // float or half). The file is then closed with its line offset table, the later chunks missing.
      const int lines = linesPerChunk(compression);
      const int chunkEnd = std::min(h, row + (lines - row % lines) % lines);
      std::fill_n(rowBuffer.data(), w * 4, 0.0f);
      for (; row < chunkEnd; ++row)
        writeRow(file, rowBuffer.data(), channels, type, yStride, row);
    }
  } catch (const std::exception& error) {
    reportExrException(error);
    written = false;
  } catch (...) {
    written = false;
  }
  return written ? KUtils::ErrorChain() : KUtils::ErrorChain::make(KUtils::IMG_ERROR_WRITE);
}
