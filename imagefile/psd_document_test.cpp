// Reading the sections of written PSD files.
#include "imagefile/psd_document.h"

#include <gtest/gtest.h>

#include "imagefile/psd_test_writer.h"

namespace {

using psdtest::Document;
using psdtest::Layer;
using psdtest::Pixel;

Document withGroup(const std::u16string& name) {
  Document document;
  document.layers = {psdtest::groupEnd(), psdtest::solidLayer(0, 0, 1, 1, {7, 8, 9, 255}),
                     psdtest::groupLayer(name)};
  return document;
}

TEST(PsdDocumentTest, NegativeLayerCountIsReadAsItsAbsoluteValue) {
  Document document = withGroup(u"G");
  document.negativeLayerCount = true;
  auto loaded = psdtest::load(document, "G", "Default");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{7, 8, 9, 255}));
}

TEST(PsdDocumentTest, LayerNamesKeepSurrogateUnits) {
  Document document = withGroup(u"\xD83D\xDE00");
  // The requested name in UTF-8 is one code point, the stored name two units: no match.
  EXPECT_EQ(psdtest::load(document, "\xF0\x9F\x98\x80", "Default").code(), psdInvalidStructure);
  // The two surrogates written as separate UTF-8 sequences match unit by unit.
  EXPECT_EQ(psdtest::load(document, "\xED\xA0\xBD\xED\xB8\x80", "Default").code(), psdOk);
}

TEST(PsdDocumentTest, TruncatedAlphaNamesKeepTheUnitsThatAreThere) {
  Document document;
  document.channels = 4;
  document.composite = {{1}, {2}, {3}, {99}};
  psdtest::Bytes names;
  psdtest::put32(names, 40);  // forty units announced, three there
  for (char16_t unit : std::u16string(u"Cut"))
    psdtest::put16(names, unit);
  document.resources.push_back({1045, names, ""});
  auto loaded = psdtest::load(document, "Composite", "Cut");
  ASSERT_EQ(loaded.code(), psdOk);
  EXPECT_EQ(loaded.pixel(0, 0), (Pixel{1, 2, 3, 99}));
}

TEST(PsdDocumentTest, LayersAreNotReadForTheCompositeImage) {
  // A broken layer section does not matter when only the composite image is asked for: it is skipped whole.
  Document document = withGroup(u"G");
  document.layers[1].channels[0].lengthOverride = 0;
  document.composite = {{4}, {5}, {6}};
  EXPECT_EQ(psdtest::load(document, "G", "Default").code(), psdInvalidStructure);
  auto composite = psdtest::load(document, "Composite", "Default");
  ASSERT_EQ(composite.code(), psdOk);
  EXPECT_EQ(composite.pixel(0, 0), (Pixel{4, 5, 6, 255}));
}

TEST(PsdDocumentTest, UnknownAdditionalBlocksAreSkipped) {
  Document document = withGroup(u"G");
  document.layers[1].extraBlocks = psdtest::additionalBlock("lyid", {0, 0, 0, 5});
  document.extraLayerSectionBlocks = psdtest::additionalBlock("Patt", {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(psdtest::load(document, "G", "Default").pixel(0, 0), (Pixel{7, 8, 9, 255}));
}

}  // namespace
