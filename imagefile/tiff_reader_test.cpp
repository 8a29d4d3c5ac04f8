#include "imagefile/tiff_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/byte_fixture.h"
#include "imagefile/file_open.h"
#include "imagefile/jpeg_reader.h"
#include "imagefile/test_fixtures.h"
#include "imagefile/tiff_test_writer.h"

namespace {

using Sink = KUtils::Array2D<KUtils::AColorBmp>;

KUtils::AColor pixel(Sink& sink, int x, int y) { return sink.texel(x, y)->getColor(); }

void expectColour(const KUtils::AColor& actual, float r, float g, float b, float a, const std::string& where) {
  EXPECT_FLOAT_EQ(actual.r, r) << where;
  EXPECT_FLOAT_EQ(actual.g, g) << where;
  EXPECT_FLOAT_EQ(actual.b, b) << where;
  EXPECT_FLOAT_EQ(actual.a, a) << where;
}

std::string at(int x, int y) { return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Distinct 8-bit samples for every pixel and channel.
uint64_t pattern8(uint32_t x, uint32_t y, int s) { return (x * 7 + y * 13 + static_cast<uint32_t>(s) * 61) & 0xFF; }

TiffFixture layout(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples, uint16_t photometric) {
  TiffFixture f;
  f.width = width;
  f.height = height;
  f.bitsPerSample = bits;
  f.samplesPerPixel = samples;
  f.photometric = photometric;
  return f;
}

KUtils::AColor grey(float v) { return KUtils::AColor(v, v, v, 1.0f); }

struct TiffLayout {
  const char* name;
  TiffFixture fixture;
  TiffSampleFn sample;
  std::function<KUtils::AColor(uint32_t x, uint32_t y)> expected;
  int bitsPerPixel;  // 0: not checked
};

// Layouts of samples, strips, tiles and planes: every pixel loads as the samples written say.
TEST(TiffReader, LayoutsLoadTheirSamples) {
  const auto pattern = [](uint32_t x, uint32_t y, int s) { return pattern8(x, y, s) / 255.0f; };
  const auto rgb8 = [&](uint32_t x, uint32_t y) { return KUtils::AColor(pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2), 1.0f); };
  const auto rgba16 = [](uint32_t x, uint32_t y, int s) -> uint64_t {
    return s == 0 ? 65535u : (x * 1000 + y * 300 + static_cast<uint32_t>(s) * 7);
  };
  const auto floatValue = [](uint32_t x, uint32_t y, int s) { return -2.5f + static_cast<float>(x) * 0.75f + y * 10.0f + s * 0.125f; };
  const auto floatRgb = [=](uint32_t x, uint32_t y) {
    return KUtils::AColor(floatValue(x, y, 0), floatValue(x, y, 1), floatValue(x, y, 2), 1.0f);
  };
  const auto onePaletteBit = [](uint32_t x, uint32_t y, int) -> uint64_t { return (x + y) % 3 == 0 ? 1u : 0u; };
  const auto fourBits = [](uint32_t x, uint32_t y, int) -> uint64_t { return (x * 3 + y) & 0xF; };

  std::vector<TiffLayout> layouts;
  {
    TiffFixture f = layout(5, 40, 8, 1, PHOTOMETRIC_MINISBLACK);
    f.rowsPerStrip = 16;
    layouts.push_back({"grey strips across strip boundaries", f, pattern8,
                       [&](uint32_t x, uint32_t y) { return grey(pattern(x, y, 0)); }, 8});
  }
  layouts.push_back({"min-is-white loads inverted", layout(2, 1, 8, 1, PHOTOMETRIC_MINISWHITE),
                     [](uint32_t x, uint32_t, int) -> uint64_t { return x == 0 ? 255u : 0u; },
                     [](uint32_t x, uint32_t) { return grey(x == 0 ? 0.0f : 1.0f); }, 8});
  layouts.push_back({"16-bit RGBA takes the fourth sample as alpha", layout(3, 2, 16, 4, PHOTOMETRIC_RGB), rgba16,
                     [&](uint32_t x, uint32_t y) {
                       const float scale = 1.0f / 65535.0f;
                       return KUtils::AColor(1.0f, rgba16(x, y, 1) * scale, rgba16(x, y, 2) * scale, rgba16(x, y, 3) * scale);
                     },
                     64});
  {
    // A row of 11 bits: the next row starts on a byte boundary. Entry 0 is (1, 0, 0), entry 1 (0, 32768/65535, 1).
    TiffFixture f = layout(11, 3, 1, 1, PHOTOMETRIC_PALETTE);
    f.colourMap = {65535, 0, 0, 32768, 0, 65535};
    layouts.push_back({"1-bit palette takes colours from the map", f, onePaletteBit,
                       [&](uint32_t x, uint32_t y) {
                         return onePaletteBit(x, y, 0) ? KUtils::AColor(0.0f, 32768.0f / 65535.0f, 1.0f, 1.0f)
                                                       : KUtils::AColor(1.0f, 0.0f, 0.0f, 1.0f);
                       },
                       0});
  }
  for (const uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
    // Tiles of 16 x 16 over 37 x 21: the right and bottom tiles are cut.
    TiffFixture f = layout(37, 21, 8, 3, PHOTOMETRIC_RGB);
    f.planarConfig = planar;
    f.tileWidth = f.tileHeight = 16;
    layouts.push_back({planar == PLANARCONFIG_CONTIG ? "tiles across tile boundaries" : "separate-plane tiles", f, pattern8,
                       rgb8, 24});
  }
  {
    // 4-bit tile rows end inside a byte.
    TiffFixture f = layout(20, 18, 4, 1, PHOTOMETRIC_MINISBLACK);
    f.tileWidth = f.tileHeight = 16;
    layouts.push_back({"4-bit grey tiles start each row on a byte", f, fourBits,
                       [&](uint32_t x, uint32_t y) { return grey(static_cast<float>(fourBits(x, y, 0)) * (1.0f / 15.0f)); }, 0});
  }
  {
    TiffFixture f = layout(9, 7, 8, 4, PHOTOMETRIC_RGB);
    f.planarConfig = PLANARCONFIG_SEPARATE;
    f.rowsPerStrip = 3;
    layouts.push_back({"separate-plane strips with alpha", f, pattern8,
                       [&](uint32_t x, uint32_t y) {
                         return KUtils::AColor(pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2), pattern(x, y, 3));
                       },
                       0});
  }
  for (const uint16_t bits : {32, 64}) {
    TiffFixture f = layout(4, 3, bits, 3, PHOTOMETRIC_RGB);
    f.sampleFormat = SAMPLEFORMAT_IEEEFP;
    layouts.push_back({bits == 32 ? "32-bit float samples are taken unchanged" : "64-bit float samples are taken unchanged", f,
                       [=](uint32_t x, uint32_t y, int s) {
                         return bits == 32 ? floatBits(floatValue(x, y, s)) : doubleBits(floatValue(x, y, s));
                       },
                       floatRgb, bits * 3});
  }
  {
    TiffFixture f = layout(3, 1, 32, 1, PHOTOMETRIC_MINISBLACK);
    f.sampleFormat = SAMPLEFORMAT_IEEEFP;
    layouts.push_back({"float grey is taken unchanged", f,
                       [](uint32_t x, uint32_t, int) { return floatBits(1.5f - static_cast<float>(x)); },
                       [](uint32_t x, uint32_t) { return grey(1.5f - static_cast<float>(x)); }, 32});
  }
  // CMYK goes through libtiff's RGBA decoder; four channels, so the raster's (opaque) alpha is used.
  layouts.push_back({"CMYK through the RGBA decoder", layout(2, 1, 8, 4, PHOTOMETRIC_SEPARATED),
                     [](uint32_t x, uint32_t, int s) -> uint64_t { return x == 1 && s == 0 ? 255u : 0u; },
                     [](uint32_t x, uint32_t) { return x == 0 ? grey(1.0f) : KUtils::AColor(0.0f, 1.0f, 1.0f, 1.0f); }, 0});

  for (const TiffLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string file = fixtures::tempPath("layout.tif");
    ASSERT_TRUE(writeTiffFixture(file.c_str(), l.fixture, l.sample));
    Sink sink;
    ImgInfo info;
    ASSERT_EQ(LoadTiffFile(file.c_str(), sink, &info).code(), 0);
    EXPECT_EQ(info.width, static_cast<int>(l.fixture.width));
    EXPECT_EQ(info.height, static_cast<int>(l.fixture.height));
    if (l.bitsPerPixel != 0) {
      EXPECT_EQ(info.bitsPerPixel, l.bitsPerPixel);
      EXPECT_EQ(info.channels, l.fixture.samplesPerPixel);
      EXPECT_EQ(info.bytesPerPixel, (l.bitsPerPixel + 7) / 8);
    }
    for (uint32_t y = 0; y < l.fixture.height; ++y)
      for (uint32_t x = 0; x < l.fixture.width; ++x) {
        const KUtils::AColor e = l.expected(x, y);
        expectColour(pixel(sink, x, y), e.r, e.g, e.b, e.a, at(x, y));
      }
  }
}

// Each orientation names the picture's sides where the data's first row and first column lie; 5 to 8
// store the picture transposed. The converted path and libtiff's RGBA path (CMYK: grey from black ink)
// place pixels alike.
TEST(TiffReader, OrientationsPlaceTheFirstRowAndColumnOnTheirSides) {
  enum Side { top, bottom, left, right };
  const struct {
    uint16_t orientation;
    Side firstRow, firstColumn;
  } cases[] = {{1, top, left},  {2, top, right},  {3, bottom, right}, {4, bottom, left},
               {5, left, top},  {6, right, top},  {7, right, bottom}, {8, left, bottom}};
  const int width = 3, height = 2;
  for (const bool throughRgba : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (throughRgba ? " through RGBA" : ""));
      const std::string file = fixtures::tempPath("orientation.tif");
      TiffFixture f;
      f.width = width;
      f.height = height;
      f.orientation = c.orientation;
      if (throughRgba) {
        f.samplesPerPixel = 4;
        f.photometric = PHOTOMETRIC_SEPARATED;
      }
      ASSERT_TRUE(writeTiffFixture(file.c_str(), f, [&](uint32_t x, uint32_t y, int s) -> uint64_t {
        return !throughRgba ? pattern8(x, y, 0) : s == 3 ? 255 - pattern8(x, y, 0) : 0;
      }));
      Sink sink;
      ImgInfo info;
      ASSERT_EQ(LoadTiffFile(file.c_str(), sink, &info).code(), 0);
      const bool transposed = c.orientation >= 5;
      EXPECT_EQ(sink.getWidth(), transposed ? height : width);
      EXPECT_EQ(sink.getHeight(), transposed ? width : height);
      EXPECT_EQ(info.width, sink.getWidth());
      EXPECT_EQ(info.height, sink.getHeight());
      for (int r = 0; r < height; ++r)
        for (int col = 0; col < width; ++col) {
          const int rowPlace = c.firstRow == top || c.firstRow == left ? r : height - 1 - r;
          const int columnPlace = c.firstColumn == top || c.firstColumn == left ? col : width - 1 - col;
          const int x = transposed ? rowPlace : columnPlace, y = transposed ? columnPlace : rowPlace;
          const float v = static_cast<float>(pattern8(col, r, 0)) / 255.0f;
          expectColour(pixel(sink, x, y), v, v, v, 1.0f, "data " + at(col, r));
        }
    }
  }
}

// Signed samples span -1 .. 1: the most negative value and its neighbour both read as -1.
TEST(TiffReader, SignedSamplesReadAsSigned) {
  const struct {
    uint16_t bits, samples, photometric;
    int64_t values[4];
    float expected[4];
  } cases[] = {
      {8, 1, PHOTOMETRIC_MINISBLACK, {-1, 127, -128, 0}, {-1.0f / 127, 1.0f, -1.0f, 0.0f}},
      {8, 3, PHOTOMETRIC_RGB, {-127, 64, -2, 1}, {-1.0f, 64.0f / 127, -2.0f / 127, 1.0f / 127}},
      {16, 3, PHOTOMETRIC_RGB, {-1, 32767, -32768, 100}, {-1.0f / 32767, 1.0f, -1.0f, 100.0f / 32767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.samples) + " samples");
    const std::string file = fixtures::tempPath("signed.tif");
    TiffFixture f;
    f.width = 4;
    f.bitsPerSample = c.bits;
    f.samplesPerPixel = c.samples;
    f.photometric = c.photometric;
    f.sampleFormat = SAMPLEFORMAT_INT;
    // Every sample of pixel x holds value x.
    ASSERT_TRUE(writeTiffFixture(file.c_str(), f, [&](uint32_t x, uint32_t, int) {
      return static_cast<uint64_t>(c.values[x]) & ((uint64_t{1} << c.bits) - 1);
    }));
    Sink sink;
    ASSERT_EQ(LoadTiffFile(file.c_str(), sink, nullptr).code(), 0);
    for (int x = 0; x < 4; ++x)
      expectColour(pixel(sink, x, 0), c.expected[x], c.expected[x], c.expected[x], 1.0f, at(x, 0));
  }
}

// Grey with a second sample keeps it as alpha, converted or (separate planes) through libtiff's RGBA path.
TEST(TiffReader, GreyWithAlphaKeepsItsAlpha) {
  const struct {
    const char* name;
    uint16_t bits, planar, photometric;
  } cases[] = {{"8-bit", 8, PLANARCONFIG_CONTIG, PHOTOMETRIC_MINISBLACK},
               {"16-bit", 16, PLANARCONFIG_CONTIG, PHOTOMETRIC_MINISBLACK},
               {"min-is-white", 8, PLANARCONFIG_CONTIG, PHOTOMETRIC_MINISWHITE},
               {"separate planes", 8, PLANARCONFIG_SEPARATE, PHOTOMETRIC_MINISBLACK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = fixtures::tempPath("grey_alpha.tif");
    TiffFixture f;
    f.width = 3;
    f.bitsPerSample = c.bits;
    f.samplesPerPixel = 2;
    f.photometric = c.photometric;
    f.planarConfig = c.planar;
    f.unassociatedAlpha = true;
    const uint64_t top = (uint64_t{1} << c.bits) - 1;
    // Grey full, half-ish and zero; alpha zero, full and a third.
    const uint64_t greys[3] = {top, top / 2, 0}, alphas[3] = {0, top, top / 3};
    ASSERT_TRUE(writeTiffFixture(file.c_str(), f, [&](uint32_t x, uint32_t, int s) { return s == 0 ? greys[x] : alphas[x]; }));
    Sink sink;
    ASSERT_EQ(LoadTiffFile(file.c_str(), sink, nullptr).code(), 0);
    for (int x = 0; x < 3; ++x) {
      const float v = float(greys[x]) / float(top), grey = c.photometric == PHOTOMETRIC_MINISWHITE ? 1.0f - v : v;
      const float alpha = float(alphas[x]) / float(top);
      // libtiff's RGBA path multiplies unassociated alpha in.
      const float expected = c.planar == PLANARCONFIG_SEPARATE ? grey * alpha : grey;
      const KUtils::AColor got = pixel(sink, x, 0);
      EXPECT_NEAR(got.r, expected, 1.0f / 255) << at(x, 0);
      EXPECT_NEAR(got.a, alpha, 1.0f / 255) << at(x, 0);
    }
  }
}

// 8-bit samples reach an 8-bit array unchanged: every byte value, in strips and clipped tiles, rows
// mirrored or not, in whole chunks or across small ones, gives the texels and range that storing
// the colours of a float array gives.
TEST(TiffReader, EightBitSamplesStoreAsTheirColoursWouldInAnEightBitArray) {
  const struct {
    const char* name;
    uint16_t samples, photometric, orientation;
    uint32_t rowsPerStrip, tileSide;
  } cases[] = {
      {"grey strips", 1, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT, 5, 0},
      {"rgb strips bottom up", 3, PHOTOMETRIC_RGB, ORIENTATION_BOTLEFT, 0, 0},
      {"rgba tiles", 4, PHOTOMETRIC_RGB, ORIENTATION_TOPLEFT, 0, 16},
      {"rgb tiles mirrored", 3, PHOTOMETRIC_RGB, ORIENTATION_TOPRIGHT, 0, 16},
      {"min-is-white grey", 1, PHOTOMETRIC_MINISWHITE, ORIENTATION_TOPLEFT, 0, 0},
  };
  const int width = 37, height = 29;
  const auto everyByte = [](uint32_t x, uint32_t y, int s) -> uint64_t {
    return (y * width + x + static_cast<uint32_t>(s) * 85) & 0xFF;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = fixtures::tempPath("eight_bit_into_bytes.tif");
    TiffFixture f;
    f.width = width, f.height = height;
    f.samplesPerPixel = c.samples, f.photometric = c.photometric, f.orientation = c.orientation;
    f.rowsPerStrip = c.rowsPerStrip, f.tileWidth = f.tileHeight = c.tileSide;
    ASSERT_TRUE(writeTiffFixture(file.c_str(), f, everyByte));
    Sink colours;
    KUtils::Array2D<KUtils::RGB32Bmp> bytes;
    KUtils::Array2D<KUtils::RGB32Bmp, 4096> smallChunks;
    ASSERT_EQ(LoadTiffFile(file.c_str(), colours, nullptr).code(), 0);
    ASSERT_EQ(LoadTiffFile(file.c_str(), bytes, nullptr).code(), 0);
    ASSERT_EQ(LoadTiffFile(file.c_str(), smallChunks, nullptr).code(), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        KUtils::RGB32Bmp expected;
        expected.setColor(pixel(colours, x, y));
        ASSERT_EQ(bytes.texel(x, y)->argb, expected.argb) << at(x, y);
        ASSERT_EQ(smallChunks.texel(x, y)->argb, expected.argb) << at(x, y);
        // The float path's colours are the stored bytes scaled (inverted grey aside).
        if (c.photometric != PHOTOMETRIC_MINISWHITE) {
          const uint32_t argb = bytes.texel(x, y)->argb;
          const float scale = 1.0f / 255.0f;
          ASSERT_EQ(pixel(colours, x, y), KUtils::AColor((argb >> 16 & 0xFF) * scale, (argb >> 8 & 0xFF) * scale,
                                                         (argb & 0xFF) * scale, (argb >> 24) * scale))
              << at(x, y);
        }
      }
    KUtils::AColor low, high, lowBytes, highBytes, lowSmall, highSmall;
    colours.getRange(low, high);
    bytes.getRange(lowBytes, highBytes);
    smallChunks.getRange(lowSmall, highSmall);
    EXPECT_EQ(lowBytes, low);
    EXPECT_EQ(highBytes, high);
    EXPECT_EQ(lowSmall, low);
    EXPECT_EQ(highSmall, high);
  }
}

// Integer samples are multiplied by the single-precision reciprocal of their largest value, not divided by
// it: the two differ in the last bit for 126 of the 256 8-bit values and 512 of the 65536 16-bit ones.
// Every value of both widths, through each way samples are read (whole rows of bytes, vectors of four,
// one sample at a time).
TEST(TiffReader, IntegerSamplesAreScaledByTheSinglePrecisionReciprocal) {
  const struct {
    const char* name;
    uint16_t bits, samples, photometric, planar;
  } cases[] = {
      {"8-bit grey", 8, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG},
      {"8-bit min-is-white grey", 8, 1, PHOTOMETRIC_MINISWHITE, PLANARCONFIG_CONTIG},
      {"8-bit RGB", 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG},
      {"8-bit RGBA", 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG},
      {"8-bit RGB in separate planes", 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE},
      {"16-bit grey", 16, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG},
      {"16-bit RGBA", 16, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One pixel per value: 256 x 1 for 8 bits, 256 x 256 for 16; the samples of a pixel are distinct values.
    const uint32_t values = uint32_t{1} << c.bits;
    const auto value = [&](uint32_t x, uint32_t y, int s) -> uint64_t {
      return (y * 256 + x + static_cast<uint32_t>(s) * 77) % values;
    };
    TiffFixture f = layout(256, values / 256, c.bits, c.samples, c.photometric);
    f.planarConfig = c.planar;
    const std::string file = fixtures::tempPath("scaled_samples.tif");
    ASSERT_TRUE(writeTiffFixture(file.c_str(), f, value));
    Sink sink;
    ASSERT_EQ(LoadTiffFile(file.c_str(), sink, nullptr).code(), 0);
    const float scale = 1.0f / static_cast<float>(values - 1);
    int differing = 0;
    for (uint32_t y = 0; y < f.height; ++y)
      for (uint32_t x = 0; x < f.width; ++x) {
        const auto scaled = [&](int s) { return static_cast<float>(value(x, y, s)) * scale; };
        const KUtils::AColor expected = c.samples == 1
            ? grey(c.photometric == PHOTOMETRIC_MINISWHITE ? 1.0f - scaled(0) : scaled(0))
            : KUtils::AColor(scaled(0), scaled(1), scaled(2), c.samples == 4 ? scaled(3) : 1.0f);
        differing += !(pixel(sink, static_cast<int>(x), static_cast<int>(y)) == expected);
      }
    EXPECT_EQ(differing, 0);
  }
}

// 8-bit samples stored straight into an 8-bit array record the range of the colours they stand for, as
// storing those colours would: bytes 3 and 14 scale to other floats than they divide to.
TEST(TiffReader, EightBitArrayRecordsTheRangeOfTheScaledColours) {
  const uint64_t bytes[2][4] = {{3, 6, 7, 12}, {14, 13, 24, 25}};
  for (const uint16_t samples : {1, 3, 4}) {
    SCOPED_TRACE(std::to_string(samples) + " samples");
    TiffFixture f = layout(2, 1, 8, samples, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    const std::string file = fixtures::tempPath("eight_bit_range.tif");
    ASSERT_TRUE(writeTiffFixture(file.c_str(), f, [&](uint32_t x, uint32_t, int s) { return bytes[x][s]; }));
    Sink colours;
    KUtils::Array2D<KUtils::RGB32Bmp> packed;
    ASSERT_EQ(LoadTiffFile(file.c_str(), colours, nullptr).code(), 0);
    ASSERT_EQ(LoadTiffFile(file.c_str(), packed, nullptr).code(), 0);
    KUtils::AColor low, high, packedLow, packedHigh;
    colours.getRange(low, high);
    packed.getRange(packedLow, packedHigh);
    EXPECT_EQ(low.r, 3 * (1.0f / 255.0f));
    EXPECT_EQ(packedLow, low);
    EXPECT_EQ(packedHigh, high);
  }
}

KUtils::AColor radianceXyzToRgb(float x, float y, float z) {
  return KUtils::AColor(2.5656195f * x - 1.1669891f * y - 0.39851087f * z, -1.0220947f * x + 1.9782606f * y + 0.04382098f * z,
                        0.07469799f * x - 0.2518506f * y + 1.1767995f * z, 1.0f);
}

TEST(TiffReader, LogLuvAndLogLConvertXyzToRgb) {
  const auto xyz = [](uint32_t x, uint32_t y, int s) { return 0.2f + 0.1f * static_cast<float>(x) + 0.3f * y + 0.05f * s; };
  for (uint16_t photometric : {PHOTOMETRIC_LOGLUV, PHOTOMETRIC_LOGL}) {
    const std::string file = fixtures::tempPath("log.tif");
    TiffFixture f;
    f.width = 4;
    f.height = 2;
    f.bitsPerSample = 32;
    f.samplesPerPixel = photometric == PHOTOMETRIC_LOGLUV ? 3 : 1;
    f.photometric = photometric;
    f.sampleFormat = SAMPLEFORMAT_IEEEFP;
    f.compression = COMPRESSION_SGILOG;
    f.logDataAsFloat = true;
    ASSERT_TRUE(writeTiffFixture(file.c_str(), f, [&](uint32_t x, uint32_t y, int s) { return floatBits(xyz(x, y, s)); }));
    Sink sink;
    ASSERT_EQ(LoadTiffFile(file.c_str(), sink, nullptr).code(), 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        // The log encodings keep about 1% of precision.
        const KUtils::AColor expected = photometric == PHOTOMETRIC_LOGLUV
                                            ? radianceXyzToRgb(xyz(x, y, 0), xyz(x, y, 1), xyz(x, y, 2))
                                            : radianceXyzToRgb(xyz(x, y, 0), xyz(x, y, 0), xyz(x, y, 0));
        const KUtils::AColor actual = pixel(sink, x, y);
        EXPECT_NEAR(actual.r, expected.r, 0.03f) << at(x, y);
        EXPECT_NEAR(actual.g, expected.g, 0.03f) << at(x, y);
        EXPECT_NEAR(actual.b, expected.b, 0.03f) << at(x, y);
        EXPECT_EQ(actual.a, 1.0f);
      }
  }
}

TEST(TiffReader, ReadTiffInfoDescribesTheHeaderOnly) {
  const std::string file = fixtures::tempPath("info.tif");
  TiffFixture f;
  f.width = 300;
  f.height = 200;
  f.bitsPerSample = 16;
  f.samplesPerPixel = 3;
  f.photometric = PHOTOMETRIC_RGB;
  ASSERT_TRUE(writeTiffFixture(file.c_str(), f, [](uint32_t, uint32_t, int) -> uint64_t { return 0; }));
  ImgInfo info;
  ASSERT_EQ(ReadTiffInfo(file.c_str(), info).code(), 0);
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 200);
  EXPECT_EQ(info.bitsPerPixel, 48);
  EXPECT_EQ(info.channels, 3);
  EXPECT_EQ(info.bytesPerPixel, 6);
  EXPECT_EQ(info.dataWindow.width, 0);
}

TEST(TiffReader, MissingFileGivesTheOpenError) {
  Sink sink;
  ImgInfo info;
  const KUtils::ErrorChain result = LoadTiffFile("/nonexistent/folder/file.tif", sink, &info);
  EXPECT_EQ(result.code(), 1);
  char text[128];
  result.toText(text, sizeof text);
  EXPECT_STREQ(text, "[makeOpenError] Failed to open file: 2 (2)");
}

// An 8-bit image of one strip whose compressed data is given as it is to be stored.
bool writeRawStripTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t samples, uint16_t photometric,
                       uint16_t compression, const std::vector<uint8_t>& strip) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif)
    return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  const tmsize_t size = static_cast<tmsize_t>(strip.size());
  const bool written = TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(strip.data()), size) == size;
  TIFFClose(tif);
  return written;
}

// A deflate strip that holds 40 of the 96 bytes its rows need.
TEST(TiffReader, ShortStripGivesAReadErrorAndAnEmptySink) {
  const std::string file = fixtures::tempPath("short_strip.tif");
  std::vector<uint8_t> rows(40, 0x55);
  std::vector<uint8_t> packed(compressBound(40));
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress(packed.data(), &packedSize, rows.data(), rows.size()), Z_OK);
  packed.resize(packedSize);
  ASSERT_TRUE(writeRawStripTiff(file, 8, 4, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, packed));
  Sink sink;
  EXPECT_EQ(LoadTiffFile(file.c_str(), sink, nullptr).code(), 2);
  EXPECT_TRUE(sink.isEmpty());
}

uint32_t littleEndianAt(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | bytes[at + static_cast<size_t>(i)];
  return value;
}

// Where the value of a one-value entry of the first directory of a little-endian file lies.
size_t entryValueAt(const std::vector<uint8_t>& bytes, uint16_t tag) {
  const size_t directory = littleEndianAt(bytes, 4, 4);
  const size_t entries = littleEndianAt(bytes, directory, 2);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (littleEndianAt(bytes, entry, 2) == tag)
      return entry + 8;
  }
  return 0;
}

// A decoder that runs out of data before its strip does only warns, and would make up the rest: libjpeg
// (through libtiff's JPEG codec) when its data ends or its scan meets a marker early, the fax decoders at a
// premature end. The strip is refused instead.
TEST(TiffReader, DecoderDataRunningOutIsAReadError) {
  TiffFixture jpeg = layout(64, 64, 8, 1, PHOTOMETRIC_MINISBLACK);
  jpeg.compression = COMPRESSION_JPEG;
  TiffFixture cmykJpeg = layout(64, 64, 8, 4, PHOTOMETRIC_SEPARATED);
  cmykJpeg.compression = COMPRESSION_JPEG;
  TiffFixture fax = layout(64, 64, 1, 1, PHOTOMETRIC_MINISWHITE);
  fax.compression = COMPRESSION_CCITTFAX4;
  const auto bits = [](uint32_t x, uint32_t y, int) -> uint64_t { return (x * y + x / 3) % 5 == 0; };
  const struct {
    const char* name;
    TiffFixture fixture;
    TiffSampleFn sample;
    bool endMarkerHalfWay;  // else the strip's byte count is halved
  } cases[] = {
      {"JPEG strip cut short", jpeg, pattern8, false},
      {"JPEG scan meeting the end marker half way", jpeg, pattern8, true},
      {"CMYK JPEG strip cut short, read by libtiff's RGBA decoder", cmykJpeg, pattern8, false},
      {"group 4 fax strip cut short", fax, bits, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = fixtures::tempPath("decoder_data.tif");
    ASSERT_TRUE(writeTiffFixture(path.c_str(), c.fixture, c.sample));
    Sink whole;
    ASSERT_EQ(LoadTiffFile(path.c_str(), whole, nullptr).code(), 0);
    std::vector<uint8_t> bytes = fixtures::readBytes(path);
    const size_t offsetAt = entryValueAt(bytes, TIFFTAG_STRIPOFFSETS), countAt = entryValueAt(bytes, TIFFTAG_STRIPBYTECOUNTS);
    ASSERT_NE(offsetAt, 0u);
    ASSERT_NE(countAt, 0u);
    const uint32_t offset = littleEndianAt(bytes, offsetAt, 4), count = littleEndianAt(bytes, countAt, 4);
    if (c.endMarkerHalfWay) {
      bytes[offset + count / 2] = 0xFF;
      bytes[offset + count / 2 + 1] = 0xD9;
    } else {
      const uint32_t half = count / 2;
      std::memcpy(&bytes[countAt], &half, 4);  // the file is little-endian, as this machine is
    }
    fixtures::writeBytes(path, bytes);
    Sink damaged;
    EXPECT_EQ(LoadTiffFile(path.c_str(), damaged, nullptr).code(), 2);
    EXPECT_TRUE(damaged.isEmpty());
  }
}

// Arithmetic coding goes below a bit per 8 x 8 block: a flat 512 x 512 grey picture takes about a hundred
// bytes for its 4096 blocks. Such a strip loads as the same JPEG does as a file of its own.
TEST(TiffReader, ArithmeticCodedJpegStripBelowABitPerBlockLoads) {
  fixtures::JpegImage image;
  image.width = image.height = 512;
  image.components = 1;
  image.colorSpace = JCS_GRAYSCALE;
  image.samples.assign(512 * 512, 100);
  image.arithmetic = true;
  const std::string jpegPath = fixtures::tempPath("flat_arithmetic.jpg");
  ASSERT_TRUE(fixtures::writeJpeg(jpegPath, image));
  const std::vector<uint8_t> jpeg = fixtures::readBytes(jpegPath);
  ASSERT_LT(jpeg.size(), 4096u / 8);
  const std::string tiffPath = fixtures::tempPath("flat_arithmetic.tif");
  ASSERT_TRUE(writeRawStripTiff(tiffPath, 512, 512, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG, jpeg));

  KUtils::Array2D<KUtils::RGB32Bmp> fromJpeg, fromTiff;
  ASSERT_EQ(LoadJpegFile(jpegPath.c_str(), fromJpeg, nullptr).code(), 0);
  ASSERT_EQ(LoadTiffFile(tiffPath.c_str(), fromTiff, nullptr).code(), 0);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      ASSERT_EQ(fromTiff.texel(x, y)->argb, fromJpeg.texel(x, y)->argb) << at(x, y);
  EXPECT_EQ(fromTiff.texel(0, 0)->argb, 0xFF646464u);
}

int pausesTaken = 0;
void countPause(uint32_t) { ++pausesTaken; }

// libtiff sets no errno for a file that opens but is no TIFF: a stale EINVAL must not cause retries.
TEST(TiffReader, NonTiffFileIsOpenedOnceWithoutRetry) {
  const std::string file = fixtures::tempPath("not_a_tiff.tif");
  fixtures::writeBytes(file, std::vector<uint8_t>(64, 'x'));
  setOpenRetryPause(countPause);
  pausesTaken = 0;
  errno = EINVAL;
  EXPECT_EQ(openTiffWithRetry(file.c_str(), "r"), nullptr);
  // A file that libtiff cannot open is a failed open, as a missing one is.
  ImgInfo info;
  const KUtils::ErrorChain failure = ReadTiffInfo(file.c_str(), info);
  EXPECT_EQ(failure.code(), 1);
  char text[128];
  failure.toText(text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("[makeOpenError] Failed to open file: ", 0), 0u) << text;
  Sink sink;
  EXPECT_EQ(LoadTiffFile(file.c_str(), sink, nullptr).code(), 1);
  EXPECT_EQ(pausesTaken, 0);
  setOpenRetryPause(nullptr);
}

}  // namespace

namespace {

// Crafted files, byte by byte: an 8-byte header, the pixel data at offset 8, then one directory.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  uint32_t count;
  uint32_t value;
};

void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// dataAtEnd puts the data after the directory, so that a short data part ends the file.
std::vector<uint8_t> craftTiff(const std::vector<TiffEntry>& entries, const std::vector<uint8_t>& data,
                               bool dataAtEnd = false) {
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  putLittleEndian(out, dataAtEnd ? 8 : 8 + data.size(), 4);
  if (!dataAtEnd)
    out.insert(out.end(), data.begin(), data.end());
  putLittleEndian(out, entries.size(), 2);
  for (const TiffEntry& e : entries) {
    putLittleEndian(out, e.tag, 2);
    putLittleEndian(out, e.type, 2);
    putLittleEndian(out, e.count, 4);
    putLittleEndian(out, e.value, 4);  // a SHORT sits in the low half, as little-endian requires
  }
  putLittleEndian(out, 0, 4);
  if (dataAtEnd)
    out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A valid 4 x 4 8-bit grey image with its data at offset 8; entries replace the tags they name
// (removing them with count 0) or are added.
std::vector<TiffEntry> greyEntries(const std::vector<TiffEntry>& changes = {}) {
  std::vector<TiffEntry> entries = {
      {256, 4, 1, 4}, {257, 4, 1, 4}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
      {273, 4, 1, 8}, {277, 3, 1, 1}, {278, 4, 1, 4}, {279, 4, 1, 16},
  };
  for (const TiffEntry& change : changes) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const TiffEntry& e) { return e.tag == change.tag; });
    if (it == entries.end())
      entries.push_back(change);
    else
      *it = change;
  }
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const TiffEntry& e) { return e.count == 0; }), entries.end());
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  return entries;
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct HostileTiff {
  const char* reason;
  std::vector<uint8_t> bytes;
  int loadCode;
  int infoCode;
};

// Files that libtiff itself refuses to open give the open error, code 1.
TEST(TiffReader, HostileFilesGiveTheirErrorCodes) {
  const std::vector<uint8_t> pixels(16, 0x80);
  std::vector<uint8_t> pixelsAndMap = pixels;
  for (int i = 0; i < 6; ++i)
    putLittleEndian(pixelsAndMap, 0xFFFF, 2);
  const std::vector<HostileTiff> cases = {
      {"valid baseline", craftTiff(greyEntries(), pixels), 0, 0},
      {"width zero", craftTiff(greyEntries({{256, 4, 1, 0}}), pixels), 1, 1},
      {"height zero", craftTiff(greyEntries({{257, 4, 1, 0}}), pixels), 1, 1},
      {"width above the side limit", craftTiff(greyEntries({{256, 4, 1, 70000}}), pixels), 3, 3},
      {"width negative as an int", craftTiff(greyEntries({{256, 4, 1, 0x80000000u}}), pixels), 3, 3},
      {"area above the pixel limit", craftTiff(greyEntries({{256, 4, 1, 20000}, {257, 4, 1, 20000}}), pixels), 3, 3},
      {"bits per sample zero", craftTiff(greyEntries({{258, 3, 1, 0}}), pixels), 1, 1},
      {"bits per sample 33", craftTiff(greyEntries({{258, 3, 1, 33}}), pixels), 3, 3},
      {"unsigned samples of 64 bits", craftTiff(greyEntries({{258, 3, 1, 64}}), pixels), 3, 3},
      {"samples per pixel zero", craftTiff(greyEntries({{277, 3, 1, 0}}), pixels), 1, 1},
      {"samples per pixel 65535", craftTiff(greyEntries({{277, 3, 1, 65535}}), pixels), 3, 3},
      {"33 samples of 8 bits (a pixel wider than 256 bits)", craftTiff(greyEntries({{277, 3, 1, 33}}), pixels), 3, 3},
      {"strip offset past the end", craftTiff(greyEntries({{273, 4, 1, 100000}}), pixels), 2, 0},
      {"strip offsets counted past the end", craftTiff(greyEntries({{273, 4, 1000000, 8}}), pixels), 2, 0},
      {"strip byte count past the end", craftTiff(greyEntries({{279, 4, 1, 1000000}}), pixels), 0, 0},
      {"pixel data cut short by the end of the file",
       craftTiff(greyEntries({{273, 4, 1, 8 + 2 + 9 * 12 + 4}}), std::vector<uint8_t>(5, 0x80), true), 2, 0},
      {"rows per strip zero", craftTiff(greyEntries({{278, 4, 1, 0}}), pixels), 1, 1},
      {"palette without bits per sample", craftTiff(greyEntries({{258, 3, 0, 0}, {262, 3, 1, 3}, {320, 3, 6, 24}}), pixelsAndMap),
       1, 1},
      {"tile width zero", craftTiff(greyEntries({{322, 4, 1, 0}, {323, 4, 1, 16}}), pixels), 1, 1},
      {"tile of a million squared", craftTiff(greyEntries({{322, 4, 1, 1000000}, {323, 4, 1, 1000000}}), pixels), 3, 0},
      {"strip byte count of 1 for 16 pixels held (libtiff counts the file's bytes instead)",
       craftTiff(greyEntries({{279, 4, 1, 1}}), pixels), 0, 0},
      {"strips missing for the rows below the first strip", craftTiff(greyEntries({{278, 4, 1, 1}}), pixels), 2, 0},
      // Fuzzers' finds, kept in the TIFF seed corpus. crash-strip-bytes-short.tif: an 8-bit grey 65535 x 2213
      // with one byte of strip data; 2 GB were allocated and touched before a strip was read.
      {"crash-strip-bytes-short.tif",
       ByteFixture()
           .hex("49492a000a000000000009000001030001000000ffff00000101030001000000a50800000201030001000000080000000301"
                "030001000000010000000601030001000000010000001101040001000000080000001501030001000000010000001601030001"
                "000000a508000017010400010000000100000000000000")
           .data(),
       2, 0},
      // crash-rgba-strips-missing.tif: a photometric tag of an invalid type sends 1035 x 65533 through
      // TIFFReadRGBAImage, which took 8.5 s and 1.66 GB; one strip of the 21845 its rows need is stored.
      {"crash-rgba-strips-missing.tif",
       ByteFixture()
           .hex("49492a00120000001b1b186c6c6cb1b1b0000d0000010300010000000b0400000101030001000000fdff0000020103000100"
                "0000020000000301030001000000010000000601000003000100000300001101040001000000080000001201030001000000"
                "010000001501030001000000010010001601030001000000030000001701040001000000090000001c010300010000000100"
                "0000400103000c000000b400006cb1b1b0000d00000103000100ffffffff00000b00000001010300010000920227983a204c"
                "a8613275b888409cc8af50c3d8d6")
           .data(),
       2, 0},
      // crash-unknown-codec.tif: the same image with six samples in a compression no decoder reads went through
      // TIFFReadRGBAImage, which filled a 580 MB raster before failing on the first strip.
      {"crash-unknown-codec.tif",
       ByteFixture()
           .hex("49492a000a000000000009000001030001000000ffff00000101030001000000a50800000201030001000000080000000301"
                "030001000000000100010601030001000000010000001101040001000000080000001501030001000000060000001601030001"
                "000000a508000017010400010000000100000000000000")
           .data(),
       3, 0},
      // crash-jpeg-strip-without-data.tif: a JPEG-compressed 16000 x 16000 grey strip of 141 bytes whose scan meets
      // its end of image after four blocks; libjpeg made up the rest, 1.8 s of decoding into a 256 MB strip.
      {"crash-jpeg-strip-without-data.tif",
       ByteFixture()
           .hex("49492a000800000009000001040001000000803e00000101040001000000803e0000020103000100000008000000030103000100"
                "00000700000006010300010000000100000011010400010000007a0000001501030001000000010000001601040001000000803e"
                "000017010400010000008d00000000000000ffd8ffdb004300010101010101010101010101010101010101010101010101010101"
                "01010101010101010101010101010101010101010101010101010101010101010101010101ffc0000b083e803e8001011100ffc4"
                "0014000100000000000000000000000000000000ffc40014100100000000000000000000000000000000ffda0008010100003f00"
                "00ffd9")
           .data(),
       2, 0},
      // crash-fax-strip-without-data.tif: a group 4 fax 16000 x 16000 strip of two bytes; the decoder warned of
      // its premature end and returned the strip as read, and 16000 made-up rows loaded in 6 s.
      {"crash-fax-strip-without-data.tif",
       ByteFixture()
           .hex("49492a000800000009000001040001000000803e00000101040001000000803e0000020103000100000001000000030103000100"
                "00000400000006010300010000000000000011010400010000007a0000001501030001000000010000001601040001000000803e"
                "00001701040001000000020000000000000026a0")
           .data(),
       2, 0},
      // crash-fax-strip-through-the-rgba-decoder.tif: the same strip with a photometric tag of 65 values, which
      // sends it through libtiff's RGBA decoder: a 1 GB raster was filled with made-up rows for 3 s before the
      // premature end was reported.
      {"crash-fax-strip-through-the-rgba-decoder.tif",
       ByteFixture()
           .hex("49492a000800000009000001040001000000803e00000101040001000000803e0000020103000100000001000000030103000100"
                "00000400000006010300410000000000000011010400010000007a0000001501030001000000010000001601040001000000803e"
                "00001701040001000000020000000000000026a0")
           .data(),
       2, 0},
      // crash-arithmetic-jpeg-strip.tif, a valid file once refused: a flat 512 x 512 grey strip, arithmetic-coded in
      // 107 bytes for its 4096 blocks, got code 2 from the bound of a bit per block, which holds for Huffman-coded
      // data only.
      {"crash-arithmetic-jpeg-strip.tif",
       ByteFixture()
           .hex("49492a0074000000ffd8ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912130f141d1a1f1e1d1a1c1c20242e"
                "2720222c231c1c2837292c30313434341f27393d38323c2e333432ffc9000b080200020001011100ffcc000600101005ffda0008"
                "010100003f001eb780ffd90009000001030001000000000200000101030001000000000200000201030001000000080000000301"
                "03000100000007000000060103000100000001000000110104000100000008000000150103000100000001000000160103000100"
                "00000002000017010400010000006b00000000000000")
           .data(),
       0, 0},
      {"header only", std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}, 1, 1},
      {"directory offset past the end", std::vector<uint8_t>{'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, 1, 1},
  };
  const long peakBefore = peakResidentKilobytes();
  for (const HostileTiff& c : cases) {
    const std::string file = fixtures::tempPath("hostile.tif");
    fixtures::writeBytes(file, c.bytes);
    Sink sink;
    ImgInfo info;
    EXPECT_EQ(LoadTiffFile(file.c_str(), sink, &info).code(), c.loadCode) << c.reason;
    EXPECT_EQ(ReadTiffInfo(file.c_str(), info).code(), c.infoCode) << c.reason;
  }
  // No hostile file is decoded into a large buffer before it is refused (ctest runs each test in a process of its own).
  EXPECT_LT(peakResidentKilobytes() - peakBefore, 256 * 1024);
}

}  // namespace
