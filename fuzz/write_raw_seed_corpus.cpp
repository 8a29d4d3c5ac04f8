// Writes the seed corpora of the fuzz targets of the BMP, Targa, SGI, Softimage PIC, Radiance HDR
// and klimg readers: small valid files of each form a reader decodes. Run from the repository root
// after changing a reader's accepted forms:
//   build/release/fuzz/write_raw_seed_corpus fuzz/corpus
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagefile/byte_fixture.h"

namespace {

// Bytes first, first + 1 and so on, wrapping past 255: counting(16, 250) runs 250 to 255, then 0
// to 9.
std::vector<uint8_t> counting(size_t count, unsigned first = 0) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// infoSize: 40, or one of the larger info headers (its fields past the first 40 bytes zero).
ByteFixture bmp(int width, int height, int bitsPerPixel, const std::vector<uint32_t>& palette,
                const std::vector<uint8_t>& rows, uint32_t infoSize = 40) {
  // The pixel offset counts the 14-byte file header, the whole info header and 4 bytes per palette
  // entry: a 24-bit 3x2 with infoSize 40 gives 54, and a file size of 54 + 24 = 78.
  const uint32_t offset = uint32_t(14 + infoSize + 4 * palette.size());
  ByteFixture f;
  f.text("BM").le32(uint32_t(offset + rows.size())).le32(0).le32(offset);
  f.le32(infoSize).le32(width).le32(height).le16(1).le16(bitsPerPixel).le32(0).le32(uint32_t(rows.size()));
  // The palette size lands where the reader takes its colour count, and the zero fill pads the
  // info header to infoSize, so the palette starts where the reader seeks for it.
  f.le32(2835).le32(2835).le32(uint32_t(palette.size())).le32(0).fill(infoSize - 40, 0);
  for (uint32_t entry : palette)
    f.le32(entry);
  return f.append(rows);
}

ByteFixture tga(int type, int width, int height, int depth, int descriptor, const std::vector<uint8_t>& data) {
  ByteFixture f;
  // The leading 3 is the length of the three-byte "id!" field after the 18 header bytes, so the
  // pixels start only after it.
  f.u8(3).u8(0).u8(type).fill(9, 0).le16(width).le16(height).u8(depth).u8(descriptor).text("id!");
  return f.append(data);
}

ByteFixture sgiHeader(int storage, int bpc, int xsize, int ysize, int zsize) {
  ByteFixture f;
  // The fields take 12 bytes and the zero fill brings the header to 512 bytes, where the row
  // tables begin.
  f.be16(474).u8(storage).u8(bpc).be16(3).be16(xsize).be16(ysize).be16(zsize).fill(500, 0);
  return f;
}

// A run-length SGI file whose every row of every channel is the same encoded row.
ByteFixture sgiRunLength(int bpc, int xsize, int ysize, int zsize, const ByteFixture& row) {
  ByteFixture f = sgiHeader(1, bpc, xsize, ysize, zsize);
  // A start table and a length table of 4 bytes per row follow the header, so the shared row
  // begins at 512 + 8 * rows, which is 528 for the 4x2 grey file.
  const uint32_t rows = uint32_t(ysize * zsize);
  for (uint32_t i = 0; i < rows; ++i)
    f.be32(512 + 8 * rows);
  for (uint32_t i = 0; i < rows; ++i)
    f.be32(uint32_t(row.size()));
  return f.append(row.data());
}

ByteFixture pic(int width, int height, std::initializer_list<unsigned> packets, const std::vector<uint8_t>& data) {
  ByteFixture f;
  // The header holds 88 bytes before "PICT", then the two sizes and 8 zero bytes; the packet bytes
  // follow as given, then the data.
  f.be32(0x5380F634).fill(84, 0).text("PICT").be16(width).be16(height).fill(8, 0).bytes(packets);
  return f.append(data);
}

ByteFixture klimgTag(int id, uint32_t dataSize, std::initializer_list<uint32_t> params) {
  ByteFixture f;
  // The size counts the 40-byte tag header (id, size and eight 32-bit parameters) plus the data,
  // so klimgTag(260, 48, ...) stores 88; unused parameters are written as zero.
  f.le32(uint32_t(id)).le32(40 + dataSize);
  for (uint32_t p : params)
    f.le32(p);
  return f.fill(4 * (8 - params.size()), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  bool written = true;
  auto put = [&](const char* folder, const char* name, const ByteFixture& file) {
    std::filesystem::create_directories(root / folder);
    const std::string path = (root / folder / name).string();
    fixtures::writeBytes(path, file.data());
    // Once any file's size on disk differs from its fixture, written stays false and the exit code
    // is 1.
    written = written && std::filesystem::file_size(path) == file.size();
  };

  // Rows are padded to 4 bytes: three 24-bit pixels take 12 bytes, so the two rows take 24.
  put("bmp", "rgb24_3x2.bmp", bmp(3, 2, 24, {}, counting(24, 1)));
  put("bmp", "argb32_2x1.bmp", bmp(2, 1, 32, {}, {1, 2, 3, 0, 4, 5, 6, 128}));
  // 33 one-bit pixels need 5 bytes, padded to 8; pixels 0 and 32 take palette index 1.
  put("bmp", "mono_33x1.bmp", bmp(33, 1, 1, {0, 0xFFFFFFFF}, {0x80, 0, 0, 0, 0x80, 0, 0, 0}));
  // Pixel 8 takes index 15, past the three entries, so it gets the reader's default opaque black;
  // the reader also makes the third entry opaque despite its 0x80 fourth byte.
  put("bmp", "nibble_9x1.bmp", bmp(9, 1, 4, {0xFF000000, 0xFF0000FF, 0x80FF0000}, {1, 0x21, 0, 0, 0xF0, 0, 0, 0}));
  put("bmp", "palette8_5x2.bmp", bmp(5, 2, 8, std::vector<uint32_t>(256, 0xFF808080), counting(16, 250)));
  put("bmp", "palette8_v5header_2x1.bmp", bmp(2, 1, 8, {0x00112233, 0x00445566}, {1, 0, 0, 0}, 124));
  // A negative height makes the bitmap top-down; each one-pixel row of 3 bytes pads to 4, so 3
  // rows take 12.
  put("bmp", "topdown_rgb24_1x3.bmp", bmp(1, -3, 24, {}, counting(12, 1)));
  // Every fourth byte is 0, so the reader's alpha scan makes both pixels opaque.
  put("bmp", "argb32_no_alpha_2x1.bmp", bmp(2, 1, 32, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
  put("bmp", "rgb24_os2header_2x1.bmp", bmp(2, 1, 24, {}, counting(8, 1), 64));
  // The last row has no padding: 4 * (2 - 1) + 3 = 7 bytes, the least that the reader's pixelBytes
  // accepts.
  put("bmp", "rgb24_last_row_unpadded_1x2.bmp", bmp(1, 2, 24, {}, counting(7, 1)));

  put("tga", "rgb24_3x2.tga", tga(2, 3, 2, 24, 0x20, counting(18)));
  put("tga", "grey_rle_3x2.tga", tga(11, 3, 2, 8, 0x20, {0x83, 0x40, 1, 1, 2, 0xE3, 0x99}));
  put("tga", "argb_rle_2x2.tga", tga(10, 2, 2, 32, 0x10, {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12}));

  // Verbatim data is 2 * 2 pixels * 3 channels = 12 bytes; the 16-bit grey file needs 3 * 2 = 6.
  put("sgi", "verbatim_rgb_2x2.rgb", sgiHeader(0, 1, 2, 2, 3).append(counting(12, 0x10)));
  put("sgi", "verbatim_grey16_3x1.sgi", sgiHeader(0, 2, 3, 1, 1).append(counting(6, 0xAB)));
  put("sgi", "rle16_rgba_5x1.rgba",
      sgiRunLength(2, 5, 1, 4, ByteFixture().be16(3).be16(0x10FF).be16(0x82).be16(0x0A77).be16(0xFF00).be16(0)));
  put("sgi", "rle8_grey_4x2.sgi", sgiRunLength(1, 4, 2, 1, ByteFixture().bytes({0x82, 0x11, 0x22, 0x01, 0x33, 0})));

  put("pic", "mixed_rgb_3x2.pic", pic(3, 2, {0, 8, 2, 0xE0}, {0, 1, 2, 3, 0x81, 4, 5, 6, 0x82, 7, 8, 9}));
  put("pic", "run128_rgba_300x1.pic",
      pic(300, 1, {1, 8, 2, 0xE0, 0, 8, 1, 0x10},
          {0x80, 1, 0, 0x11, 0x22, 0x33, 0x80 + 43, 0x44, 0x55, 0x66, 200, 0xA0, 100, 0xB0}));
  put("pic", "raw_split_2x1.pic", pic(2, 1, {1, 8, 0, 0x90, 0, 8, 0, 0x60}, counting(8, 0x12)));
  put("pic", "empty_and_repeated_packets_2x1.pic",
      pic(2, 1, {1, 8, 0, 0, 1, 8, 1, 0, 1, 8, 2, 0x80, 0, 8, 0, 0xC0}, {2, 0x81, 7, 1, 2, 3, 4}));

  const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
  put("hdr", "flat_3x1.hdr", ByteFixture().text(header + "-Y 1 +X 3\n").bytes({128, 64, 0, 128, 0, 0, 0, 0, 255, 255,
                                                                               255, 136}));
  ByteFixture scanline;
  scanline.bytes({2, 2, 0, 10, 138, 2, 5, 1, 2, 3, 4, 5, 133, 2, 3, 9, 8, 7, 7, 6, 5, 4, 3, 2, 1, 0, 138, 129});
  put("hdr", "rle_10x2.hdr",
      ByteFixture().text(header + "-Y 2 +X 10\n").append(scanline.data()).append(scanline.data()));
  // Two rows of three 4-byte pixels make 24 bytes.
  put("hdr", "columns_3x2.hdr", ByteFixture().text(header + "+X 3 -Y 2\n").fill(24, 130));
  put("hdr", "flipped_3x2.hdr", ByteFixture().text(header + "+Y 2 -X 3\n").fill(24, 131));
  put("hdr", "long_line_1x2.hdr", ByteFixture()
                                      .text("#?RADIANCE\n" + std::string(127, 'c') + "\nGAMMA=2.2\n\n+X 2 -Y 1\n")
                                      .bytes({128, 0, 0, 129, 0, 128, 0, 129}));

  // klimg inputs begin with the file's flags byte (1: compressed), then the tags.
  ByteFixture plain;
  plain.u8(0);
  plain.append(klimgTag(256, 0, {1, 2, 0}).data());
  plain.append(klimgTag(260, 48, {1, 0, 0, 4, 3}).data()).append(counting(48));
  // The 80 data bytes are four 32-bit values, the 3 letters of "red" and 61 zero bytes.
  plain.append(klimgTag(262, 80, {1, 80}).data()).le32(1).le32(2).le32(3).le32(0).text("red").fill(61, 0);
  plain.append(klimgTag(265, 20, {}).data()).le32(1).le32(2).le32(3).le32(4).le32(5);
  plain.append(klimgTag(266, 6, {2, 1}).data()).fill(6, 7);
  // The 10 data bytes are a 32-bit value, "note", its terminating zero and one byte more.
  plain.append(klimgTag(267, 10, {}).data()).le32(7).text("note").u8(0).u8('x');
  put("klimg", "plain_tags.klimg", plain);

  const std::vector<uint8_t> raw = counting(7 * 5 * 12, 3);
  // compressBound leaves room for the worst case; packed is then cut to the size compress2
  // reports, and that size becomes the tag's data size.
  std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
  uLongf packedSize = uLongf(packed.size());
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
  packed.resize(packedSize);
  ByteFixture compressed;
  compressed.u8(1);
  compressed.append(klimgTag(258, uint32_t(packed.size()), {2, 0, 0, 7, 5}).data()).append(packed);
  compressed.append(klimgTag(264, 104, {}).data()).fill(104, 0);
  put("klimg", "compressed_channel.klimg", compressed);
  return written ? 0 : 1;
}
