// Small image files for tests, benchmarks and seed corpora, written with the libraries' own writers or
// byte by byte.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

// A path in the build's test folder (KELO_TEST_TMP), or the system's temporary folder.
inline std::string tempPath(const std::string& name) {
  const char* root = std::getenv("KELO_TEST_TMP");
  std::filesystem::path folder = root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
  // One folder per process: ctest runs tests of one program side by side.
  folder /= std::string("imagefile") + "-" + std::to_string(getpid());
  // Creating a folder that already exists is not an error, so every call may run this; a failure
  // throws std::filesystem::filesystem_error instead of returning.
  std::filesystem::create_directories(folder);
  // The same name within one process always gives the same path, so a later write replaces an
  // earlier file of that name.
  return (folder / name).string();
}

// A file that cannot be opened reads as an empty vector, the same as an empty file.
inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// trunc replaces any earlier contents; nothing returns the outcome, so a failed open or short
// write shows only when the file is read back.
inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// rows must hold height * pngRowBytes(image) bytes; writePng takes row pointers into it without
// checking its size.
struct PngImage {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  std::vector<uint8_t> rows;              // packed rows as the file stores them (16-bit big-endian)
  std::vector<png_color> palette;         // for PNG_COLOR_TYPE_PALETTE
  std::vector<uint8_t> transparency;      // tRNS alpha per palette entry
  bool interlaced = false;
  int compressionLevel = 6;
};

// Bytes in one packed row, rounded up to whole bytes: RGB of width 3 at 16 bits gives (3 * 3 * 16
// + 7) / 8 = 18, and grey of width 10 at 1 bit gives 2. Palette and grey images count one channel.
inline std::size_t pngRowBytes(const PngImage& image) {
  const int channels = image.colorType == PNG_COLOR_TYPE_RGB         ? 3
                       : image.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : image.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                      : 1;
  return (static_cast<std::size_t>(image.width) * channels * image.bitDepth + 7) / 8;
}

inline bool writePng(const std::string& path, const PngImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any later error, so both structs are freed and the file closed
  // before false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, image.compressionLevel);
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty())
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  if (!image.transparency.empty())
    png_set_tRNS(png, info, image.transparency.data(), static_cast<int>(image.transparency.size()), nullptr);
  // One pointer per row into the packed buffer; the const_cast only meets libpng's non-const row
  // type.
  std::vector<png_bytep> rowPointers(image.height);
  for (int y = 0; y < image.height; ++y)
    rowPointers[y] = const_cast<png_bytep>(image.rows.data()) + y * pngRowBytes(image);
  png_set_rows(png, info, rowPointers.data());
  // The identity transform writes the bytes as stored, so 16-bit samples must already be
  // big-endian.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  // The close result is returned so that a failed final flush counts as failure.
  return std::fclose(file) == 0;
}

// samples must hold width * height * components bytes, which writeJpeg indexes without checking;
// the compressor points into scans, so they must stay alive until writeJpeg returns.
struct JpegImage {
  int width = 0;
  int height = 0;
  int components = 3;
  J_COLOR_SPACE colorSpace = JCS_RGB;
  std::vector<uint8_t> samples;  // interleaved, top row first
  int quality = 100;
  bool progressive = false;
  bool arithmetic = false;  // arithmetic-coded in place of Huffman-coded
  unsigned restartInterval = 0;  // in MCUs; 0 for none
  std::vector<jpeg_scan_info> scans;  // a scan script of the writer's own when not empty
};

// With jpeg_std_error's handler a libjpeg error ends the process, so false comes only from opening
// or closing the file.
inline bool writeJpeg(const std::string& path, const JpegImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  jpeg_compress_struct compressor;
  jpeg_error_mgr errors;
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  jpeg_stdio_dest(&compressor, file);
  compressor.image_width = image.width;
  compressor.image_height = image.height;
  compressor.input_components = image.components;
  compressor.in_color_space = image.colorSpace;
  // Defaults depend on in_color_space and input_components, so those are set first; quality,
  // progression, arithmetic coding and restart interval come after, since jpeg_set_defaults would
  // reset them.
  jpeg_set_defaults(&compressor);
  // TRUE limits quantisation values to the baseline range of 1 to 255.
  jpeg_set_quality(&compressor, image.quality, TRUE);
  if (image.progressive)
    jpeg_simple_progression(&compressor);
  compressor.arith_code = image.arithmetic;
  compressor.restart_interval = image.restartInterval;
  // A given scan script replaces the one jpeg_simple_progression installed.
  if (!image.scans.empty()) {
    compressor.scan_info = image.scans.data();
    compressor.num_scans = static_cast<int>(image.scans.size());
  }
  jpeg_start_compress(&compressor, TRUE);
  // One scanline per call at offset next_scanline * width * components, so a 4 x 2 RGB image
  // starts its second row at byte 12.
  while (compressor.next_scanline < compressor.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.samples.data()) +
                   static_cast<std::size_t>(compressor.next_scanline) * image.width * image.components;
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  return std::fclose(file) == 0;
}

}  // namespace fixtures
