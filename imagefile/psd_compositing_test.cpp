// Compositing of written PSD files, pixel by pixel.
#include <gtest/gtest.h>

#include "imagefile/psd_test_writer.h"

namespace {

using psdtest::Document;
using psdtest::Layer;
using psdtest::Pixel;

// An RGB document of the given size whose layers are the given records, bottom first.
Document layered(uint32_t width, uint32_t height, std::vector<Layer> layers) {
  Document document;
  document.width = width;
  document.height = height;
  // buildLayerTree reads these records from the last, the topmost.
  document.layers = std::move(layers);
  return document;
}

// A top-level group named "G" around the given layers (bottom first).
std::vector<Layer> inGroup(std::vector<Layer> children, const std::string& key = "norm") {
  // The end marker comes first, below the children, and the group record last, above them. Reading
  // top down, G opens, takes the children, and is closed by the marker.
  std::vector<Layer> records{psdtest::groupEnd()};
  for (Layer& child : children)
    records.push_back(std::move(child));
  records.push_back(psdtest::groupLayer(u"G", key));
  return records;
}

// Neither "Default" nor an empty alpha name reads the fourth plane, so its 0 and 128 never show.
TEST(PsdCompositeImageTest, RgbWithDefaultAlphaIsTheMergedImageOpaque) {
  Document document;
  document.width = 2;
  document.channels = 4;
  // Each inner list is one channel's plane in row-major order. With width 2, pixel (0, 1) takes
  // the second entry of each.
  document.composite = {{10, 20}, {30, 40}, {50, 60}, {0, 128}};
  for (const char* alpha : {"Default", ""}) {
    auto loaded = psdtest::load(document, "Composite", alpha);
    ASSERT_EQ(loaded.code(), psdOk);
    EXPECT_EQ(loaded.pixel(0, 0), (Pixel{10, 30, 50, 255})) << alpha;
    EXPECT_EQ(loaded.pixel(0, 1), (Pixel{20, 40, 60, 255})) << alpha;
  }
}

// "Mask B" is the second alpha name, so it maps to channel 3 + 1 = 4, whose plane is {51, 255}.
// The fourth plane, {1, 2}, goes unused.
TEST(PsdCompositeImageTest, AlphaComesFromTheChannelOfTheMatchingName) {
  Document document;
  document.width = 2;
  document.channels = 5;
  document.composite = {{10, 20}, {30, 40}, {50, 60}, {1, 2}, {51, 255}};
  document.resources.push_back({1000, {1, 2, 3}, "abc"});  // a named resource, skipped whole
  document.resources.push_back({1045, psdtest::alphaNamesResource({u"Alpha 1", u"Mask B"}), ""});
  auto loaded = psdtest::load(document, "Composite", "Mask B");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{10, 30, 50, 51}));
  EXPECT_EQ(loaded.pixel(0, 1), (Pixel{20, 40, 60, 255}));
  // An unknown alpha name leaves the merged image opaque.
  EXPECT_EQ(psdtest::load(document, "Composite", "Nothing").pixel(0, 0), (Pixel{10, 30, 50, 255}));
}

// An empty colour name sets both names to their defaults, so "anything" is replaced by
// "Transparency", found at channel 3 with 77. With no names at all, the caller's alpha name is
// empty and the image stays opaque.
TEST(PsdCompositeImageTest, EmptyColourNameWithAlphaNameUsesTheTransparencyChannel) {
  Document document;
  document.channels = 4;
  document.composite = {{10}, {30}, {50}, {77}};
  document.resources.push_back({1045, psdtest::alphaNamesResource({u"Transparency"}), ""});
  EXPECT_EQ(psdtest::load(document, "", "anything").pixel(0, 0), (Pixel{10, 30, 50, 77}));
  EXPECT_EQ(psdtest::load(document, nullptr, nullptr).pixel(0, 0), (Pixel{10, 30, 50, 255}));
}

// "Ghost" would be channel 3, but the file has only channels 0 to 2, so no alpha applies.
TEST(PsdCompositeImageTest, AlphaNameBeyondTheChannelsIsIgnored) {
  Document document;
  document.channels = 3;
  document.composite = {{10}, {30}, {50}};
  document.resources.push_back({1045, psdtest::alphaNamesResource({u"Ghost"}), ""});
  auto loaded = psdtest::load(document, "Composite", "Ghost");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{10, 30, 50, 255}));
}

// Width 10 needs two bytes per row. 0xA0 sets the bits of columns 0 and 2, and the second byte,
// 0x40, sets column 9: these are the three black pixels expected.
TEST(PsdCompositeImageTest, BitmapSetBitsAreBlackAndAlphaBitsAreReadAsBits) {
  Document document;
  document.mode = 0;
  document.depth = 1;
  document.width = 10;
  document.channels = 2;
  document.composite = {{0xA0, 0x40}, {0x80, 0x00}};
  document.resources.push_back({1045, psdtest::alphaNamesResource({u"Cut"}), ""});
  auto loaded = psdtest::load(document, "Composite", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  const int expected[10] = {0, 255, 0, 255, 255, 255, 255, 255, 255, 0};
  for (int column = 0; column < 10; ++column)
    EXPECT_EQ(loaded.pixel(0, column), (Pixel{expected[column], expected[column], expected[column], 255}));
  // The alpha channel of a bitmap document holds bits too: a set bit is 0.
  auto cut = psdtest::load(document, "Composite", "Cut");
  // The alpha row 0x80, 0x00 sets only column 0's bit.
  EXPECT_EQ(cut.pixel(0, 0)[3], 0);
  EXPECT_EQ(cut.pixel(0, 1)[3], 255);
  EXPECT_EQ(cut.pixel(0, 9)[3], 255);
}

// As the case names show, modes 1, 4, 9 and 3 are grayscale, CMYK, Lab and RGB, and compression 0
// and 1 are raw and PackBits.
TEST(PsdCompositeImageTest, EachColourModeAndDepthConvertsToRgb) {
  struct ModeCase {
    const char* what;
    uint16_t mode, depth, channels, compression;
    std::vector<psdtest::Bytes> planes;
    Pixel expected;
  };
  // In the 16-bit cases each sample is two bytes and only the first survives, so 0x12FF reads as
  // 0x12.
  std::vector<ModeCase> cases = {
      {"grayscale", 1, 8, 1, 0, {{99}}, {99, 99, 99, 255}},
      {"grayscale PackBits", 1, 8, 1, 1, {{99}}, {99, 99, 99, 255}},
      {"CMYK white", 4, 8, 4, 0, {{255}, {255}, {255}, {255}}, {255, 255, 255, 255}},
      {"CMYK yellow", 4, 8, 4, 0, {{255}, {255}, {0}, {255}}, {255, 255, 0, 255}},
      {"Lab black", 9, 8, 3, 0, {{0}, {128}, {128}}, {0, 0, 0, 255}},
      {"RGB 16-bit keeps the high byte", 3, 16, 3, 0, {{0x12, 0xFF}, {0x34, 0x00}, {0xFF, 0x01}}, {0x12, 0x34, 0xFF, 255}},
      {"RGB 16-bit PackBits", 3, 16, 3, 1, {{0x12, 0xFF}, {0x34, 0x00}, {0xFF, 0x01}}, {0x12, 0x34, 0xFF, 255}},
      {"RGB 32-bit float", 3, 32, 3, 0, {{0x3F, 0, 0, 0}, {0x3F, 0x80, 0, 0}, {0xBF, 0x80, 0, 0}}, {127, 255, 0, 255}},
  };
  for (const ModeCase& c : cases) {
    Document document;
    document.mode = c.mode;
    document.depth = c.depth;
    document.channels = c.channels;
    document.compositeCompression = c.compression;
    document.composite = c.planes;
    auto loaded = psdtest::load(document, "Composite", "Default");
    ASSERT_EQ(loaded.code(), psdOk) << c.what;
    EXPECT_EQ(loaded.pixel(0, 0), c.expected) << c.what;
  }
}

TEST(PsdCompositeImageTest, IndexedAndDuotoneUseTheirTables) {
  Document indexed;
  indexed.mode = 2;
  indexed.channels = 1;
  // The table is three 256-byte planes: red at the index, green at 256 + index and blue at 512 +
  // index. Index 7 gives 11, 22 and 33.
  indexed.colorModeData.assign(768, 0);
  indexed.colorModeData[7] = 11;
  indexed.colorModeData[256 + 7] = 22;
  indexed.colorModeData[512 + 7] = 33;
  indexed.composite = {{7}};
  EXPECT_EQ(psdtest::load(indexed, "Composite", "Default").pixel(0, 0), (Pixel{11, 22, 33, 255}));

  // Duotone: resource 1066 holds Lab entries; entry 0 is L = 255 (100 after the shift), a = b = 128 (0).
  Document duotone;
  duotone.mode = 8;
  duotone.channels = 1;
  duotone.colorModeData = {1, 2, 3};
  psdtest::Bytes table;
  psdtest::put16(table, 1);  // version
  psdtest::put16(table, 1);  // one colour record of 10 bytes
  table.resize(table.size() + 10, 0);
  psdtest::put16(table, 2);  // two entries
  table.insert(table.end(), {255, 128, 128, 0, 128, 128});
  duotone.resources.push_back({1066, table, ""});
  duotone.width = 2;
  // Pixel 0 uses entry 0 and pixel 1 uses entry 1, whose L of 0 gives black.
  duotone.composite = {{0, 1}};
  // Empty names fall back to the merged image, and the caller's empty alpha name keeps it opaque.
  auto loaded = psdtest::load(duotone, "", "");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{252, 252, 252, 255}));  // L = (255 x 100) >> 8 = 99
  EXPECT_EQ(loaded.pixel(0, 1), (Pixel{0, 0, 0, 255}));
}

// The layer covers only pixel 0 of a two-pixel canvas. "Transparency" names no channel here, so
// the empty pixel turns white and opaque.
TEST(PsdGroupTest, NamedGroupKeepsItsTransparencyOnlyWithDefault) {
  Document document = layered(2, 1, inGroup({psdtest::solidLayer(0, 0, 1, 1, {10, 20, 30, 255})}));
  auto kept = psdtest::load(document, "G", "Default");
  ASSERT_EQ(kept.code(), psdOk);
  EXPECT_EQ(kept.pixel(0, 0), (Pixel{10, 20, 30, 255}));
  EXPECT_EQ(kept.pixel(0, 1), (Pixel{0, 0, 0, 0}));
  auto white = psdtest::load(document, "G", "Transparency");
  EXPECT_EQ(white.pixel(0, 0), (Pixel{10, 20, 30, 255}));
  EXPECT_EQ(white.pixel(0, 1), (Pixel{255, 255, 255, 255}));
}

// Both pixels start out opaque. "Cut" is channel 3, whose samples 0 and 102 scale them to 0 and
// 102 while the colour stays.
TEST(PsdGroupTest, NamedGroupTakesItsAlphaFromAMatchingChannel) {
  Document document = layered(2, 1, inGroup({psdtest::solidLayer(0, 0, 1, 2, {10, 20, 30, 255})}));
  document.channels = 4;
  document.composite = {{}, {}, {}, {0, 102}};
  // The colour planes are zeros, because only channel 3 matters here.
  document.composite[0] = document.composite[1] = document.composite[2] = {0, 0};
  document.resources.push_back({1045, psdtest::alphaNamesResource({u"Cut"}), ""});
  auto loaded = psdtest::load(document, "G", "Cut");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{10, 20, 30, 0}));
  EXPECT_EQ(loaded.pixel(0, 1), (Pixel{10, 20, 30, 102}));
}

TEST(PsdGroupTest, OnlyTopLevelVisibleGroupsAreFound) {
  // A layer of the name is not a group.
  Layer named = psdtest::solidLayer(0, 0, 1, 1, {1, 2, 3, 255});
  named.name = u"G";
  EXPECT_EQ(psdtest::load(layered(1, 1, {named}), "G", "Default").code(), psdInvalidStructure);
  // A hidden group is not found.
  std::vector<Layer> hidden = inGroup({psdtest::solidLayer(0, 0, 1, 1, {1, 2, 3, 255})});
  // Flags 2 marks the group record hidden, so the search passes it by.
  hidden.back().flags = 2;
  EXPECT_EQ(psdtest::load(layered(1, 1, hidden), "G", "Default").code(), psdInvalidStructure);
  // A group nested in another is not found by its name.
  std::vector<Layer> outer{psdtest::groupEnd()};
  for (Layer& layer : inGroup({psdtest::solidLayer(0, 0, 1, 1, {1, 2, 3, 255})}))
    outer.push_back(layer);
  outer.push_back(psdtest::groupLayer(u"Outer"));
  // G has Outer as its parent, so the top-level search skips it. Outer itself composites G's
  // layer.
  EXPECT_EQ(psdtest::load(layered(1, 1, outer), "G", "Default").code(), psdInvalidStructure);
  EXPECT_EQ(psdtest::load(layered(1, 1, outer), "Outer", "Default").pixel(0, 0), (Pixel{1, 2, 3, 255}));
  // A document without layers has no group at all.
  Document flat;
  // With no layer records, nothing can match.
  EXPECT_EQ(psdtest::load(flat, "G", "Default").code(), psdInvalidStructure);
}

TEST(PsdGroupTest, PassThroughChildrenBlendWithTheLayersBelow) {
  // Base (200, 100, 50) under a pass-through group of opacity 128 whose mask hides the second pixel; in it a
  // multiply layer of grey 128. The multiply meets the base directly with alpha 128/255:
  // C = Cb (1 - as (1 - Cs)) = Cb x 0.750004. The result alpha (1 + as) - as rounds to just below 1 in single
  // precision and truncates to 254.
  Layer multiply = psdtest::solidLayer(0, 0, 1, 2, {128, 128, 128, 255}, "mul ");
  // The pass group is never drawn as a layer, so its opacity of 128 multiplies into the multiply
  // layer's alpha instead.
  Layer pass = psdtest::groupLayer(u"P", "pass", 128);
  pass.hasMask = true;
  pass.mask = {0, 1, 1, 2, 255, 0, 20};
  pass.channels.push_back(psdtest::rawChannel(-2, {0}));
  // Bottom to top, the records are G's end, the base, P's end, the multiply layer, P and G.
  std::vector<Layer> records{psdtest::groupEnd(), psdtest::solidLayer(0, 0, 1, 2, {200, 100, 50, 255}),
                             psdtest::groupEnd(), multiply, pass, psdtest::groupLayer(u"G")};
  auto loaded = psdtest::load(layered(2, 1, records), "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{150, 75, 37, 254}));
  // The group mask's sample 0 removes the multiply layer from pixel 1, leaving the base untouched
  // there.
  EXPECT_EQ(loaded.pixel(0, 1), (Pixel{200, 100, 50, 255}));

  // The same group not passing through: the multiply lands on the group's empty buffer first, so the group
  // is plain grey mixed at half opacity: (200 x 127 + 128 x 128) / 255.
  records[4] = psdtest::groupLayer(u"P", "norm", 128);
  EXPECT_EQ(psdtest::load(layered(2, 1, records), "G", "Default").pixel(0, 0), (Pixel{163, 114, 89, 254}));
}

TEST(PsdGroupTest, ClippingSkipsHiddenLayersAndKeepsTheBaseAlpha) {
  // The base is opaque at pixel 0 and transparent at pixel 1.
  Layer base = psdtest::rgbaLayer(0, 0, 1, 2, {{100, 100, 100, 255}, {100, 100, 100, 0}});
  Layer hiddenClip = psdtest::solidLayer(0, 0, 1, 2, {255, 0, 0, 255});
  // Clipping 1 joins this record to the chain above the base, and flags 2 hides it.
  hiddenClip.clipping = 1;
  hiddenClip.flags = 2;
  Layer clip = psdtest::solidLayer(0, 0, 1, 2, {0, 0, 255, 255});
  clip.clipping = 1;
  auto loaded = psdtest::load(layered(2, 1, inGroup({base, hiddenClip, clip})), "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  // The hidden red layer is skipped and the chain goes on to the blue one, which replaces the
  // base's colour at pixel 0.
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{0, 0, 255, 255}));
  // The clipped layer is not composited on its own where the base is transparent.
  EXPECT_EQ(loaded.pixel(0, 1), (Pixel{0, 0, 0, 0}));
}

TEST(PsdGroupTest, ClippingChainsEndAtGroupMarkers) {
  // The group record right above its last layer carries a clipping byte: it is not clipped onto the layer.
  std::vector<Layer> records = inGroup({psdtest::solidLayer(0, 0, 1, 1, {1, 2, 3, 255})});
  // The group record is the next record above the layer, but it is a group, so the chain stops
  // before it.
  records.back().clipping = 1;
  auto loaded = psdtest::load(layered(1, 1, records), "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{1, 2, 3, 255}));
}

TEST(PsdGroupTest, GroupMarkersOutOfPlaceNeitherCrashNorDropLayers) {
  // A group end with no open group above the group's own end.
  std::vector<Layer> strayEnd = inGroup({psdtest::solidLayer(0, 0, 1, 1, {1, 2, 3, 255})});
  // The extra end marker is the bottom record, read last when no group is open.
  strayEnd.insert(strayEnd.begin(), psdtest::groupEnd());
  EXPECT_EQ(psdtest::load(layered(1, 1, strayEnd), "G", "Default").pixel(0, 0), (Pixel{1, 2, 3, 255}));
  // A group without its end record keeps its only child.
  std::vector<Layer> unterminated{psdtest::solidLayer(0, 0, 1, 1, {4, 5, 6, 255}), psdtest::groupLayer(u"G")};
  EXPECT_EQ(psdtest::load(layered(1, 1, unterminated), "G", "Default").pixel(0, 0), (Pixel{4, 5, 6, 255}));
}

TEST(PsdGroupTest, DeeplyNestedGroupsAreRefused) {
  // maxGroupDepth + 1 group records with no end: the last one pushes the open count past the
  // limit.
  std::vector<Layer> records;
  for (int i = 0; i <= PsdDocument::maxGroupDepth; ++i)
    records.push_back(psdtest::groupLayer(u"G"));
  EXPECT_EQ(psdtest::load(layered(1, 1, records), "G", "Default").code(), psdInvalidStructure);
}

TEST(PsdLayerTest, ChannelsAreFoundByIdNotByPosition) {
  Layer transparencyLast = psdtest::solidLayer(0, 0, 1, 1, {10, 20, 30, 128});
  // The rotation moves the first channel record to the end. Each channel's id, not its place,
  // still decides its role.
  std::rotate(transparencyLast.channels.begin(), transparencyLast.channels.begin() + 1,
              transparencyLast.channels.end());
  EXPECT_EQ(psdtest::load(layered(1, 1, inGroup({transparencyLast})), "G", "Default").pixel(0, 0),
            (Pixel{10, 20, 30, 128}));
  Layer noTransparency = psdtest::solidLayer(0, 0, 1, 1, {10, 20, 30, 0});
  // Without its first record, the layer's alpha reads as opaque rather than the 0 it was built
  // with.
  noTransparency.channels.erase(noTransparency.channels.begin());
  EXPECT_EQ(psdtest::load(layered(1, 1, inGroup({noTransparency})), "G", "Default").pixel(0, 0),
            (Pixel{10, 20, 30, 255}));
}

TEST(PsdLayerTest, MasksScaleAlphaInsideTheirRectAndUseTheDefaultOutside) {
  struct MaskCase {
    const char* what;
    uint8_t flags;
    Pixel alphas;  // of the three pixels
  };
  // Only the first three values of alphas are compared, and the fourth is unused.
  const MaskCase cases[] = {{"plain", 0, {255, 0, 255, 0}}, {"inverted", 4, {0, 255, 0, 0}},
                            {"disabled", 2, {255, 255, 255, 0}}};
  for (const MaskCase& c : cases) {
    // The mask's two samples, 255 and 0, cover the first two pixels. The third pixel lies outside
    // the mask and takes its default.
    Layer layer = psdtest::solidLayer(0, 0, 1, 3, {255, 255, 255, 255});
    layer.hasMask = true;
    layer.mask = {0, 0, 1, 2, 255, c.flags, 36};
    layer.channels.push_back(psdtest::rawChannel(-2, {255, 0}));
    auto loaded = psdtest::load(layered(3, 1, inGroup({layer})), "G", "Default");
    ASSERT_EQ(loaded.code(), psdOk) << c.what;
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(loaded.pixel(0, column)[3], c.alphas[std::size_t(column)]) << c.what << " " << column;
  }
}

TEST(PsdLayerTest, MaskDataOfOtherLengthsMeansNoMask) {
  Layer layer = psdtest::solidLayer(0, 0, 1, 1, {255, 255, 255, 255});
  layer.hasMask = true;
  // With this mask record the sample 0 is ignored, and the pixel stays opaque.
  layer.mask = {0, 0, 1, 1, 0, 0, 28};
  layer.channels.push_back(psdtest::rawChannel(-2, {0}));
  EXPECT_EQ(psdtest::load(layered(1, 1, inGroup({layer})), "G", "Default").pixel(0, 0)[3], 255);
}

TEST(PsdLayerTest, LayersOutsideTheCanvasAreCropped) {
  std::vector<std::array<uint8_t, 4>> pixels;
  for (uint8_t i = 0; i < 9; ++i)
    pixels.push_back({i, uint8_t(i * 2), uint8_t(i * 3), 255});
  // A 3 × 3 layer from (-1, -1) to (2, 2) over a 1 × 1 canvas. Only its centre, the fifth pixel
  // with i = 4, lands on the canvas.
  auto loaded = psdtest::load(layered(1, 1, inGroup({psdtest::rgbaLayer(-1, -1, 2, 2, pixels)})), "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{4, 8, 12, 255}));
}

TEST(PsdLayerTest, BlendModesApplyBetweenLayers) {
  Layer base = psdtest::solidLayer(0, 0, 1, 1, {200, 100, 50, 255});
  Layer screen = psdtest::solidLayer(0, 0, 1, 1, {100, 100, 100, 255}, "scrn");
  // 255 - (55 x 155) / 255 = 221.6, 255 - (155 x 155) / 255 = 160.8, 255 - (205 x 155) / 255 = 130.4
  EXPECT_EQ(psdtest::load(layered(1, 1, inGroup({base, screen})), "G", "Default").pixel(0, 0),
            (Pixel{221, 160, 130, 255}));
}

TEST(PsdLayerTest, FillOpacityAndSectionKeysAreRead) {
  Layer faded = psdtest::solidLayer(0, 0, 1, 1, {10, 20, 30, 255});
  faded.fill = 51;  // 255 x 0.2
  // Fill scales alpha the way opacity does: 255 × 51 / 255 = 51.
  EXPECT_EQ(psdtest::load(layered(1, 1, inGroup({faded})), "G", "Default").pixel(0, 0)[3], 51);

  // The 12-byte section block's key replaces the record's blend key: here it makes the inner group pass through.
  Layer multiply = psdtest::solidLayer(0, 0, 1, 1, {128, 128, 128, 255}, "mul ");
  Layer inner = psdtest::groupLayer(u"P", "pass");
  // The record's own key says normal, while the group layer's section block still says pass.
  inner.blendKey = "norm";
  std::vector<Layer> records{psdtest::groupEnd(), psdtest::solidLayer(0, 0, 1, 1, {200, 100, 50, 255}),
                             psdtest::groupEnd(), multiply, inner, psdtest::groupLayer(u"G")};
  // Passing through, the multiply meets the base directly. 200 × 128 / 255 ≈ 100.4, 100 × 128 /
  // 255 ≈ 50.2 and 50 × 128 / 255 ≈ 25.1 give 100, 50 and 25.
  EXPECT_EQ(psdtest::load(layered(1, 1, records), "G", "Default").pixel(0, 0), (Pixel{100, 50, 25, 255}));
}

TEST(PsdLayerTest, DissolveDrawsFromItsOwnSeededGenerator) {
  // Alpha 153 is v = 0.6 against the draws 0.510, 0.655, 0.568, 0.556, 0.262, 0.396, 0.598, 0.861.
  Layer dissolve = psdtest::solidLayer(0, 0, 1, 8, {9, 9, 9, 153}, "diss");
  auto loaded = psdtest::load(layered(8, 1, inGroup({dissolve})), "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  // Only a draw of at least 0.6 clears a pixel: the second, 0.655, and the last, 0.861.
  const int expected[8] = {255, 0, 255, 255, 255, 255, 255, 0};
  for (int column = 0; column < 8; ++column)
    EXPECT_EQ(loaded.pixel(0, column)[3], expected[column]) << column;

  // Opaque and transparent pixels take no draw.
  Layer edges = psdtest::rgbaLayer(0, 0, 1, 2, {{9, 9, 9, 255}, {9, 9, 9, 0}}, "diss");
  auto plain = psdtest::load(layered(2, 1, inGroup({edges})), "G", "Default");
  // Only an alpha strictly between 0 and 1 reaches the generator.
  EXPECT_EQ(plain.pixel(0, 0)[3], 255);
  EXPECT_EQ(plain.pixel(0, 1)[3], 0);
}

TEST(PsdLayerTest, SixteenBitLayersComeFromTheLr16Block) {
  // The document has no layers of its own: the records live only in the Lr16 block, with two-byte
  // samples.
  Layer layer;
  layer.right = layer.bottom = 1;
  layer.channels = {psdtest::rawChannel(-1, {0xFF, 0xFF}), psdtest::rawChannel(0, {0x12, 0x34}),
                    psdtest::rawChannel(1, {0x56, 0x78}), psdtest::rawChannel(2, {0x9A, 0xBC})};
  std::vector<Layer> records = inGroup({layer});
  Document document;
  document.depth = 16;
  document.extraLayerSectionBlocks =
      psdtest::additionalBlock("Lr16", psdtest::Document::layerInfo(records, false));
  auto loaded = psdtest::load(document, "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  // The high bytes 0x12, 0x56 and 0x9A survive, and the transparency samples 0xFFFF give 255.
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{0x12, 0x56, 0x9A, 255}));
}

}  // namespace
