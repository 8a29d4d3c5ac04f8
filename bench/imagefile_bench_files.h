// The 4096 x 4096 files that the image-file benchmarks load, each written once per run, before any
// timing starts, with the format library's own writer. Every benchmark program of the image files
// reads the same files, so that their tables compare like with like.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/imagefile_bench_support.h"
#include "imagefile/exr_test_writer.h"
#include "imagefile/test_fixtures.h"
#include "imagefile/tiff_test_writer.h"

namespace benchfiles {

constexpr int side = 4096;
constexpr std::size_t pixels = static_cast<std::size_t>(side) * side;

inline const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> samples = photoLikeSamples(side);
  return samples;
}

inline const std::string& png() {
  static const std::string path = [] {
    fixtures::PngImage image;
    image.width = image.height = side;
    image.colorType = PNG_COLOR_TYPE_RGB;
    image.rows = photo();
    const std::string p = fixtures::tempPath("bench-4096.png");
    fixtures::writePng(p, image);
    return p;
  }();
  return path;
}

inline const std::string& jpeg() {
  static const std::string path = [] {
    fixtures::JpegImage image;
    image.width = image.height = side;
    image.samples = photo();
    image.quality = 90;
    const std::string p = fixtures::tempPath("bench-4096.jpg");
    fixtures::writeJpeg(p, image);
    return p;
  }();
  return path;
}

// 8-bit RGB in strips of 16 rows.
inline std::string writeTiff(const char* name, uint16_t compression, const TiffSampleFn& sample) {
  const std::string p = fixtures::tempPath(name);
  TiffFixture f;
  f.width = f.height = side;
  f.samplesPerPixel = 3;
  f.photometric = PHOTOMETRIC_RGB;
  f.compression = compression;
  f.rowsPerStrip = 16;
  writeTiffFixture(p.c_str(), f, sample);
  return p;
}

inline uint64_t photoSample(uint32_t x, uint32_t y, int s) {
  return photo()[(static_cast<std::size_t>(y) * side + x) * 3 + static_cast<std::size_t>(s)];
}

inline const std::string& tiffPhoto() {
  static const std::string path = writeTiff("bench_4096_photo.tif", COMPRESSION_ADOBE_DEFLATE, photoSample);
  return path;
}

inline const std::string& tiffLzwPhoto() {
  static const std::string path = writeTiff("bench_4096_photo_lzw.tif", COMPRESSION_LZW, photoSample);
  return path;
}

// A ramp so regular that decompression is little more than copying.
inline const std::string& tiffRamp() {
  static const std::string path =
      writeTiff("bench_4096_ramp.tif", COMPRESSION_ADOBE_DEFLATE, [](uint32_t x, uint32_t y, int s) -> uint64_t {
        const uint32_t noise = ((x * 2654435761u) ^ (y * 40503u) ^ static_cast<uint32_t>(s)) >> 28;
        return (x / 16 + y / 16 + static_cast<uint32_t>(s) * 40 + noise) & 0xFF;
      });
  return path;
}

// Half RGBA scan lines with ZIP compression (the library's default).
inline const std::string& exrPhoto() {
  static const std::string path = [] {
    const std::string p = fixtures::tempPath("bench_4096_photo.exr");
    writeScanlineExr(p, Imf::Header(side, side), [](int x, int y, int) {
      const uint8_t* s = &photo()[(static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 3];
      return Imf::Rgba(s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, 1.0f);
    });
    return p;
  }();
  return path;
}

inline const std::string& exrRamp() {
  static const std::string path = [] {
    const std::string p = fixtures::tempPath("bench_4096_ramp.exr");
    writeScanlineExr(p, Imf::Header(side, side), [](int x, int y, int) {
      return Imf::Rgba(static_cast<float>(x & 255) / 64.0f, static_cast<float>(y & 255) / 64.0f, 0.5f, 1.0f);
    });
    return p;
  }();
  return path;
}

}  // namespace benchfiles
