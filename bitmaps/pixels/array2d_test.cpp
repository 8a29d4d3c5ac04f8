/*
 * Checks Array2D in several ways: chunk counts, texel addresses across chunk ends, refused sizes
 * and coordinates, how colours are stored and how they widen the range, and whether row delivery
 * leaves an array byte for byte as the per-pixel setters do. Each test builds its own arrays and
 * calls setSize before allocate, because texel and the setters store nothing until storage exists.
 */
#include "bitmaps/pixels/array2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "bitmaps/pixels/chunk_memory.h"
#include "bitmaps/pixels/pixel_types.h"

namespace KUtils {
namespace {

// A zero width gives a zero texel count, so allocate returns true at once with no chunk table, and
// isEmpty reports exactly that.
TEST(Array2D, EmptyAreaAllocatesNothing) {
  Array2D<RGB32Bmp> array;
  ASSERT_TRUE(array.setSize(0, 100));
  EXPECT_TRUE(array.allocate());
  EXPECT_TRUE(array.isEmpty());
  EXPECT_EQ(array.texel(0, 0), nullptr);
}

TEST(Array2D, ChunksHoldOneMebibyte) {
  const struct {
    int width, height, chunks;
  } cases[] = {{1024, 1024, 4}, {1025, 1024, 5}, {1, 1, 1}, {512, 512, 1}, {512, 513, 2}};
  for (const auto& c : cases) {
    Array2D<RGB32Bmp> array;
    ASSERT_TRUE(array.setSize(c.width, c.height));
    ASSERT_TRUE(array.allocate());
    EXPECT_EQ(array.getNumChunks(), c.chunks) << c.width << "x" << c.height;
    EXPECT_EQ(array.getTexelsPerChunk(), 262144);
  }
  // chunkTexels is the 1 MiB chunk divided by the texel size, so these counts fix the texel sizes
  // at 8, 4, 16 and 16 bytes.
  EXPECT_EQ(Array2D<RGB64Bmp>::chunkTexels, 131072);
  EXPECT_EQ(Array2D<RGBE32Bmp>::chunkTexels, 262144);
  EXPECT_EQ(Array2D<AColorBmp>::chunkTexels, 65536);
  EXPECT_EQ(Array2D<AColorEXR>::chunkTexels, 65536);
}

TEST(Array2D, TexelsAcrossAChunkBoundary) {
  Array2D<RGB32Bmp> array;
  ASSERT_TRUE(array.setSize(1025, 1024));
  ASSERT_TRUE(array.allocate());
  // Linear index 262143 is the last texel of chunk 0, 262144 the first of chunk 1.
  const int lastX = 262143 % 1025, lastY = 262143 / 1025;
  // Both texels lie in row 255, since 262143 = 255 x 1025 + 768: the last texel of chunk 0 is
  // (768, 255) and the first of chunk 1 is (769, 255).
  const int firstX = 262144 % 1025, firstY = 262144 / 1025;
  EXPECT_EQ(array.texel(lastX, lastY) + 1, array.texel(0, 0) + 262144);
  // Chunks 0 and 1 share one region that starts on a large-page boundary.
  EXPECT_EQ(array.texel(firstX, firstY), array.texel(lastX, lastY) + 1);
  // The one region for these five chunks is 4198400 bytes, more than a large page, and the test
  // expects it to start on a largePageBytes boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array.texel(0, 0)) % largePageBytes, 0u);
  array.setPixelARGB(lastX, lastY, 0x01020304);
  array.setPixelARGB(firstX, firstY, 0x05060708);
  // (1024, 1023) is linear index 1049599, the very last texel, which lies in the partly filled
  // chunk 4.
  array.setPixelARGB(1024, 1023, 0x090A0B0C);
  EXPECT_EQ(array.texel(lastX, lastY)->argb, 0x01020304u);
  EXPECT_EQ(array.texel(firstX, firstY)->argb, 0x05060708u);
  EXPECT_EQ(array.texel(1024, 1023)->argb, 0x090A0B0Cu);
  EXPECT_EQ(array.texel(0, 0)->argb, 0u);  // storage starts zero-filled
}

TEST(Array2D, OutsideTexelsAreNotStorage) {
  Array2D<RGB32Bmp> array;
  ASSERT_TRUE(array.setSize(4, 3));
  EXPECT_EQ(array.texel(0, 0), nullptr);  // sized but not allocated
  // There is no storage yet, so texel gives null and this write neither stores anything nor widens
  // the range.
  array.setPixelARGB(0, 0, 0xFFFFFFFF);
  ASSERT_TRUE(array.allocate());
  // The last pair would overflow an int index; texel's unsigned comparisons reject it before any
  // product is formed.
  const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& p : outside) {
    EXPECT_EQ(array.texel(p[0], p[1]), nullptr);
    array.setPixelARGB(p[0], p[1], 0xFFFFFFFF);
  }
  array.freeData();
  EXPECT_TRUE(array.isEmpty());
  EXPECT_EQ(array.getNumChunks(), 0);
  EXPECT_EQ(array.getTexelsPerChunk(), 0);
  EXPECT_EQ(array.texel(0, 0), nullptr);
  // freeData releases the storage only; the recorded size is kept.
  EXPECT_EQ(array.getWidth(), 4);
}

TEST(Array2D, ResizingWithoutAllocatingNeverReachesPastTheStorage) {
  Array2D<RGB32Bmp> array;
  ASSERT_TRUE(array.setSize(10, 10));
  ASSERT_TRUE(array.allocate());
  ASSERT_TRUE(array.setSize(100, 100));
  // Growing the size keeps the 100 texels made for 10 x 10: (50, 50) has index 5050 and is
  // refused, while (99, 0) has index 99 and still maps into the storage.
  EXPECT_EQ(array.texel(50, 50), nullptr);
  EXPECT_NE(array.texel(99, 0), nullptr);
  // Index 9999 lies past the storage, so this write is dropped.
  array.setPixelARGB(99, 99, 0xFFFFFFFF);
  // 16000 x 16000 = 256000000 pixels is within the 2^28 limit, so the size is accepted even though
  // nothing backs it.
  ASSERT_TRUE(array.setSize(16000, 16000));
  array.freeData();  // frees exactly the storage that was made
  EXPECT_TRUE(array.isEmpty());
}

TEST(Array2D, RefusesSizesBeyondTheLimits) {
  const struct {
    int width, height;
  } refused[] = {{-1, 10}, {10, -1}, {70000, 70000}, {70000, 1}, {65536, 65536}, {0x7FFFFFFF, 2}};
  // Negative sides, sides above 65536 and 65536 x 65536 = 2^32 pixels are all refused, and each
  // refusal leaves the earlier 2 x 2 in place.
  for (const auto& c : refused) {
    Array2D<RGB32Bmp> array;
    ASSERT_TRUE(array.setSize(2, 2));
    EXPECT_FALSE(array.setSize(c.width, c.height)) << c.width << "x" << c.height;
    EXPECT_EQ(array.getWidth(), 2);
  }
  Array2D<RGB32Bmp> array;
  // 65536 x 4096 is exactly 2^28 pixels, the largest area accepted.
  EXPECT_TRUE(array.setSize(65536, 4096));
  EXPECT_TRUE(array.setSize(1, 65536));
}

TEST(Array2D, ArgbPixelIsDecodedAndRangeWidened) {
  Array2D<AColorBmp> array;
  ASSERT_TRUE(array.setSize(2, 1));
  ASSERT_TRUE(array.allocate());
  // 0x80FF4000 decodes as alpha 0x80 = 128, red 0xFF, green 0x40 = 64 and blue 0, each divided by
  // 255.
  array.setPixelARGB(1, 0, 0x80FF4000);
  const AColorBmp& stored = *array.texel(1, 0);
  EXPECT_EQ(stored.getColor(), AColor(1.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f));
  AColor minimum, maximum;
  // allocate emptied the range and only this colour was written, so the unwritten texel (0, 0)
  // plays no part and the minimum equals the maximum.
  array.getRange(minimum, maximum);
  EXPECT_EQ(minimum, AColor(1.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f));
  EXPECT_EQ(maximum, minimum);
}

TEST(Array2D, RangeKeepsTheColourBeforeQuantisation) {
  Array2D<RGB32Bmp> array;
  AColor minimum, maximum;
  // The constructor resets the range to zeros, which is what getRange shows before any allocation.
  array.getRange(minimum, maximum);
  EXPECT_EQ(minimum, AColor(0.0f, 0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(array.setSize(1, 1));
  ASSERT_TRUE(array.allocate());
  array.getRange(minimum, maximum);
  // allocate resets the bounds to 1e18 and -1e18, so the first colour written sets both of them.
  EXPECT_EQ(minimum, AColor(1e18f, 1e18f, 1e18f, 1e18f));
  EXPECT_EQ(maximum, AColor(-1e18f, -1e18f, -1e18f, -1e18f));
  array.setPixelRGBA(0, 0, AColor(0.5f, 1.0f, -0.2f, 2.0f));
  // The stored bytes are clamped (alpha 2 gives 0xFF, blue -0.2 gives 0, red 0.5 gives 0x80),
  // while the range keeps the colour as it was given.
  EXPECT_EQ(array.texel(0, 0)->argb, 0xFF80FF00u);
  array.getRange(minimum, maximum);
  EXPECT_FLOAT_EQ(minimum.b, -0.2f);
  EXPECT_FLOAT_EQ(maximum.a, 2.0f);
  array.updateRange(AColor(-1.0f, 0.0f, 0.0f, 5.0f));
  array.getRange(minimum, maximum);
  // Tracing the widen: the red minimum falls to -1 and the green minimum to 0, while blue stays at
  // -0.2 and alpha at 2; the maxima become red 0.5, green 1, blue 0 and alpha 5.
  EXPECT_EQ(minimum, AColor(-1.0f, 0.0f, -0.2f, 2.0f));
  EXPECT_EQ(maximum, AColor(0.5f, 1.0f, 0.0f, 5.0f));
}

TEST(Array2D, RgbeArrayDropsAlpha) {
  Array2D<RGBE32Bmp> array;
  ASSERT_TRUE(array.setSize(2, 1));
  ASSERT_TRUE(array.allocate());
  array.setPixelRGBA(0, 0, AColor(1.0f, 0.5f, 0.25f, 0.1f));
  array.setPixelRGBA(1, 0, AColor(0.0f, 0.0f, 0.0f, 0.1f));
  // Alpha 0.1 reads back as 1, for a bright colour and a black one alike.
  EXPECT_EQ(array.texel(0, 0)->getColor(), AColor(1.0f, 0.5f, 0.25f, 1.0f));
  EXPECT_EQ(array.texel(1, 0)->getColor(), AColor(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(Array2D, ArraysAreResourcesThatHoldNothingForTheCache) {
  Array2D<AColorEXR> array;
  Resource& resource = array;
  // Seen through its Resource base, an array reports kind 0, loads and unloads nothing, and has
  // zero weight.
  EXPECT_EQ(resource.resourceKind(), 0);
  EXPECT_EQ(resource.loadTile(nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(resource.unloadTile(), 0u);
  EXPECT_EQ(resource.resourceWeight(), 0);
}

// Row delivery must leave an array exactly as the per-pixel setters leave it: same texel bytes and
// same range bits, for spans that cross chunk ends, stick out of the image, miss it, or reach past a
// storage that a later setSize outgrew.
template <class T>
class RowDelivery : public ::testing::Test {};
using PixelTypes = ::testing::Types<RGB32Bmp, RGB64Bmp, RGBE32Bmp, AColorBmp, AColorEXR>;
// Each typed test below runs once for every type in PixelTypes.
TYPED_TEST_SUITE(RowDelivery, PixelTypes);

struct Span {
  int x, y, count;
};

// 1025 columns: rows straddle the chunk ends of every pixel type. Rows 0-2 and 299 are written whole.
constexpr int kWidth = 1025, kHeight = 300;
// Rows 63, 127 and 255 each hold a first chunk end, for 65536, 131072 and 262144 texels per chunk:
// 65536 - 63 x 1025 = 961, 131072 - 127 x 1025 = 897 and 262144 - 255 x 1025 = 769. The other
// spans are clipped on the left or right, miss the row, have a zero or negative count, or name a
// row outside 0 .. 299.
const Span kSpans[] = {{0, 0, kWidth},   {0, 1, kWidth},  {0, 2, kWidth},   {0, 63, kWidth}, {0, 127, kWidth},
                       {0, 255, kWidth}, {-7, 5, 20},     {1015, 6, 30},    {-5, 7, 3},      {kWidth, 8, 4},
                       {3, 9, 0},        {3, 10, -4},     {0, -1, kWidth},  {0, kHeight, 9}, {-3, 11, kWidth + 9},
                       {0, 299, kWidth}, {0, 400, kWidth}};

// Colours with what a row may hold: NaN, infinities, both zeros, negatives, values past 1.
std::vector<AColor> colourRow(int y) {
  const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, -0.25f, 1.0f, 3.5f};
  // The 16 spare entries cover the span that starts at -3 with count kWidth + 9, whose colours are
  // read from index 0 to 1033.
  std::vector<AColor> row(kWidth + 16);
  // The seed depends on y alone, so a row's colours come out the same on every call. Otherwise
  // each channel is (next() >> 8) / 2^23, a value from 0 up to just under 2.
  uint32_t state = 977u * static_cast<uint32_t>(y + 2);
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (AColor& c : row) {
    float v[4];
    for (float& channel : v)
      channel = next() % 13 == 0 ? special[next() % 8] : static_cast<float>(next() >> 8) / 8388608.0f;
    c = AColor(v[0], v[1], v[2], v[3]);
  }
  return row;
}

// Bytes in 64 .. 191 but for one low and one high colour per row, whose place moves from row to row,
// so a row's bounds come from one lane of the vector form, not from every lane at once.
std::vector<uint32_t> packedRow(int y) {
  std::vector<uint32_t> row(kWidth + 16);
  uint32_t state = 31u * static_cast<uint32_t>(y + 5);
  // Masking with 0x7F and adding 0x40 puts every byte in 64 .. 191.
  for (uint32_t& value : row)
    value = ((state = state * 1664525u + 1013904223u) & 0x7F7F7F7Fu) + 0x40404040u;
  // The low pixel's bytes run from low to low + 3, with low at most 60, so all lie below 64. The
  // high pixel's bytes start at high, which is at least 206, so all lie above 191. These two
  // pixels therefore set every channel's bounds.
  const uint32_t low = static_cast<uint32_t>(y * 7 % 61), high = 252u - static_cast<uint32_t>(y * 5 % 47);
  row[static_cast<size_t>(5 + 6 * y) % 1000] = (low + 3) << 24 | (low + 2) << 16 | (low + 1) << 8 | low;
  row[static_cast<size_t>(10 + 7 * y) % 1000] = (high + 3) << 24 | (high + 2) << 16 | (high + 1) << 8 | high;
  return row;
}

template <class T>
void expectSameArrays(Array2D<T>& rows, Array2D<T>& pixels, int width, int height) {
  // ASSERT_EQ returns from this function at the first differing texel, so a mismatch is reported
  // once.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(std::memcmp(rows.texel(x, y), pixels.texel(x, y), sizeof(T)), 0) << x << ", " << y;
  AColor rowsMin, rowsMax, pixelsMin, pixelsMax;
  rows.getRange(rowsMin, rowsMax);
  pixels.getRange(pixelsMin, pixelsMax);
  // The bounds are compared by their bits, so a NaN let into one range, or -0.0 kept where the
  // other kept 0.0, counts as a difference.
  EXPECT_EQ(std::memcmp(&rowsMin, &pixelsMin, sizeof(AColor)), 0);
  EXPECT_EQ(std::memcmp(&rowsMax, &pixelsMax, sizeof(AColor)), 0);
}

TYPED_TEST(RowDelivery, FloatRowsStoreWhatPixelsStore) {
  Array2D<TypeParam> rows, pixels;
  for (Array2D<TypeParam>* array : {&rows, &pixels})
    ASSERT_TRUE(array->setSize(kWidth, kHeight) && array->allocate());
  for (const Span& span : kSpans) {
    const std::vector<AColor> colours = colourRow(span.y);
    // For the span that starts at x = -3, the row setter puts colours[3] at column 0, just as the
    // pixel loop does when i = 3.
    rows.setRowRGBA(span.x, span.y, span.count, colours.data());
    // A zero or negative count runs no iteration, and texel drops pixels outside the storage.
    for (int i = 0; i < span.count; ++i)
      pixels.setPixelRGBA(span.x + i, span.y, colours[static_cast<size_t>(i)]);
  }
  expectSameArrays(rows, pixels, kWidth, kHeight);
}

TYPED_TEST(RowDelivery, PackedRowsStoreWhatPixelsStore) {
  Array2D<TypeParam> rows, pixels;
  for (Array2D<TypeParam>* array : {&rows, &pixels})
    ASSERT_TRUE(array->setSize(kWidth, kHeight) && array->allocate());
  for (const Span& span : kSpans) {
    const std::vector<uint32_t> colours = packedRow(span.y);
    // setRowARGB widens the range by the decoded per-byte bounds of its stored runs, while the
    // pixel path widens it by every decoded colour; both must end with the same bits.
    rows.setRowARGB(span.x, span.y, span.count, colours.data());
    for (int i = 0; i < span.count; ++i)
      pixels.setPixelARGB(span.x + i, span.y, colours[static_cast<size_t>(i)]);
  }
  expectSameArrays(rows, pixels, kWidth, kHeight);
}

TYPED_TEST(RowDelivery, RowsPastAnOutgrownStorageAreDropped) {
  Array2D<TypeParam> rows, pixels;
  for (Array2D<TypeParam>* array : {&rows, &pixels})
    ASSERT_TRUE(array->setSize(10, 10) && array->allocate() && array->setSize(40, 40));
  // The 100 stored texels are the first two and a half rows of 40; row 2 is stored up to column 19.
  for (int y = 0; y < 4; ++y) {
    const std::vector<AColor> colours = colourRow(y);
    // Row 3 starts at index 120, past all 100 texels, so none of it is stored and its colours stay
    // out of both ranges.
    rows.setRowRGBA(0, y, 40, colours.data());
    for (int x = 0; x < 40; ++x)
      pixels.setPixelRGBA(x, y, colours[static_cast<size_t>(x)]);
  }
  EXPECT_EQ(rows.texel(20, 2), nullptr);
  // The comparison covers columns 0 .. 19 of rows 0 .. 2, all of which lie within the storage.
  expectSameArrays(rows, pixels, 20, 3);
}

TEST(RowDelivery, RowsBeforeAllocationStoreNothing) {
  Array2D<RGB32Bmp> array;
  ASSERT_TRUE(array.setSize(4, 1));
  const uint32_t packed[4] = {1, 2, 3, 4};
  // Without storage no run is stored, so the span keeps its infinite starting bounds, and widening
  // by those leaves the constructor's zero range as it was.
  array.setRowARGB(0, 0, 4, packed);
  AColor minimum, maximum;
  array.getRange(minimum, maximum);
  EXPECT_EQ(minimum, AColor(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(maximum, AColor(0.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace KUtils
