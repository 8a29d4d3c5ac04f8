/*
 * Writes PSD files built by the psdtest writer to temporary paths and loads them through
 * LoadPsdFile, LoadImageFile and ReadPsdInfo. The first tests check the merged image, a named
 * group, the header-only info and the mapping of reader codes. The table of crafted files then
 * pairs each broken or oversized document with the colour name to load it by and the image error
 * code LoadPsdFile must return. Each crafted case builds its bytes only when its test runs, from
 * the sample document or from an edited or truncated copy of its bytes.
 */
#include "imagefile/psd_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"
#include "imagefile/byte_fixture.h"
#include "imagefile/load_image_file.h"
#include "imagefile/psd_test_writer.h"
#include "imagefile/test_fixtures.h"

namespace {

using psdtest::Bytes;
using psdtest::Document;
using psdtest::Layer;

// A 2 x 1 RGB document with a merged image and a top-level group "G" of one layer covering the first pixel.
Document sample() {
  // With the height left at 1, the composite holds three channels of two samples each, one sample
  // per pixel in row order.
  Document document;
  document.width = 2;
  document.composite = {{10, 20}, {30, 40}, {50, 60}};
  // Layers are written in the listed order; the solid layer's RGBA of 1, 2, 3, 255 covers only
  // pixel (0, 0).
  document.layers = {psdtest::groupEnd(), psdtest::solidLayer(0, 0, 1, 1, {1, 2, 3, 255}), psdtest::groupLayer(u"G")};
  return document;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
  std::string path = fixtures::tempPath(name);
  fixtures::writeBytes(path, bytes);
  return path;
}

TEST(PsdReaderTest, LoadsTheMergedImageIntoTheSink) {
  std::string path = writeFile("merged.psd", sample().bytes());
  KUtils::Array2D<KUtils::AColorBmp> sink;
  ImgInfo info;
  KUtils::ErrorChain result = LoadPsdFile(path.c_str(), "Composite", "Default", sink, &info);
  ASSERT_FALSE(result.isError()) << result.code();
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 1);
  EXPECT_EQ(info.bitsPerPixel, 32);
  EXPECT_EQ(info.channels, 4);
  EXPECT_EQ(info.bytesPerPixel, 4);
  // texel takes the column first, so this is the second pixel, whose samples are the second entry
  // of each composite channel: 20, 40 and 60.
  const KUtils::AColorBmp* second = sink.texel(1, 0);
  EXPECT_EQ(second->r, 20 / 255.0f);
  EXPECT_EQ(second->g, 40 / 255.0f);
  EXPECT_EQ(second->b, 60 / 255.0f);
  // The document has three channels and no alpha channel, and the test expects full opacity.
  EXPECT_EQ(second->a, 1.0f);
}

TEST(PsdReaderTest, LoadsANamedGroupThroughLoadImageFile) {
  std::string path = writeFile("group.psd", sample().bytes());
  KUtils::Array2D<KUtils::AColorBmp> sink;
  ASSERT_FALSE(LoadImageFile(path.c_str(), "G", "Default", sink, nullptr).isError());
  // The group's one layer covers only pixel (0, 0), so red there is the layer's 1 and pixel (1, 0)
  // stays fully transparent.
  EXPECT_EQ(sink.texel(0, 0)->r, 1 / 255.0f);
  EXPECT_EQ(sink.texel(1, 0)->a, 0.0f);
  // By content when the name says otherwise.
  std::string misnamed = writeFile("group-named.png", sample().bytes());
  KUtils::Array2D<KUtils::RGB32Bmp> bytes;
  // This second load uses a packed 32-bit sink and the alpha name "Transparency"; the pixel the
  // group leaves uncovered must come out with every bit set.
  ASSERT_FALSE(LoadImageFile(misnamed.c_str(), "G", "Transparency", bytes, nullptr).isError());
  EXPECT_EQ(bytes.texel(1, 0)->argb, 0xFFFFFFFFu);
}

TEST(PsdReaderTest, InfoReadsTheHeaderOnly) {
  Document document = sample();
  document.width = 300;
  document.height = 200;
  Bytes bytes = document.bytes();
  // Keeps only the 26-byte header the writer puts first (signature 4, version 2, reserved 6,
  // channels 2, height 4, width 4, depth 2, mode 2), so ReadPsdInfo must not need anything after
  // it.
  bytes.resize(26);
  ImgInfo info;
  ASSERT_FALSE(ReadPsdInfo(writeFile("header-only.psd", bytes).c_str(), info).isError());
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 200);
  EXPECT_EQ(info.bitsPerPixel, 32);
  // Breaking the first byte of the signature turns the same header into a format error.
  bytes[0] = 'X';
  EXPECT_EQ(ReadPsdInfo(writeFile("bad-header.psd", bytes).c_str(), info).code(), KUtils::IMG_ERROR_FORMAT);
  EXPECT_EQ(ReadPsdInfo(fixtures::tempPath("missing.psd").c_str(), info).code(), KUtils::IMG_ERROR_OPEN);
  KUtils::Array2D<KUtils::RGB32Bmp> sink;
  // LoadPsdFile reports a missing file the same way, through the reader's cannot-open code.
  EXPECT_EQ(LoadPsdFile(fixtures::tempPath("missing.psd").c_str(), "", "", sink, nullptr).code(),
            KUtils::IMG_ERROR_OPEN);
}

TEST(PsdReaderTest, ReaderCodesMapToImageErrorCodes) {
  // Entry i is the image error code expected for reader code i.
  const int expected[] = {0, 1, 2, 7, 3, 5, 6, 0, 0};
  for (int code = 0; code < 9; ++code)
    EXPECT_EQ(psdErrorToImgError(code), expected[code]) << code;
}

// A crafted file, the colour name it is loaded with, and the image error code it must give.
struct HostileCase {
  const char* what;
  // A factory instead of bytes, so each case builds its file only when its test runs.
  std::function<Bytes()> make;
  // The colour name to load by: an empty one asks for the merged image, "G" for the sample's
  // group.
  const char* colorName;
  int code;
};

// The sample's bytes cut to their first `keep` bytes, for reads that run off the end of the file.
Bytes truncated(std::size_t keep) {
  Bytes bytes = sample().bytes();
  bytes.resize(keep);
  return bytes;
}

Document withLayer(const std::function<void(Layer&)>& change) {
  Document document = sample();
  // layers[1] is the sample's solid layer, the only one of the three with channels.
  change(document.layers[1]);
  return document;
}

const HostileCase hostileCases[] = {
    // The header.
    {"file shorter than the header", [] { return truncated(10); }, "", 3},
    {"signature reversed", [] { Document d = sample(); d.signature = "SPB8"; return d.bytes(); }, "", 3},
    {"version 2", [] { Document d = sample(); d.version = 2; return d.bytes(); }, "", 3},
    {"no channels", [] { Document d = sample(); d.channels = 0; return d.bytes(); }, "", 3},
    {"57 channels", [] { Document d = sample(); d.channels = 57; return d.bytes(); }, "", 3},
    {"width 0", [] { Document d = sample(); d.width = 0; return d.bytes(); }, "", 3},
    {"height 30001", [] { Document d = sample(); d.height = 30001; return d.bytes(); }, "", 3},
    {"depth 4", [] { Document d = sample(); d.depth = 4; return d.bytes(); }, "", 3},
    {"colour mode 5", [] { Document d = sample(); d.mode = 5; return d.bytes(); }, "", 3},
    {"depth 1 outside bitmap mode", [] { Document d = sample(); d.depth = 1; return d.bytes(); }, "", 3},
    // A fuzzer's find, kept as fuzz/corpus/psd/crash-depth1-duotone.psd: a raw duotone composite of 24832 x 2048
    // at depth 1 had rows of 0 bytes, so nothing was read and a canvas was composited for 16 s in 660 MB.
    {"crash-depth1-duotone.psd",
     [] { return ByteFixture().hex("3842505300010000000000000001000008000000610000010008000000000000000000000000000002").data(); },
     "", 3},
    {"beyond the library's image limits",
     [] { Document d = sample(); d.width = d.height = 30000; return d.bytes(); }, "", 5},
    // Modes and compressions the reader does not handle.
    {"multichannel", [] { Document d = sample(); d.mode = 7; return d.bytes(); }, "", 5},
    {"32-bit layers", [] { Document d = sample(); d.depth = 32; return d.bytes(); }, "G", 5},
    {"duotone layers", [] { Document d = sample(); d.mode = 8; return d.bytes(); }, "G", 5},
    {"bitmap layers", [] { Document d = sample(); d.mode = 0; d.depth = 1; return d.bytes(); }, "G", 5},
    {"zlib composite", [] { Document d = sample(); d.compositeCompression = 2; return d.bytes(); }, "", 5},
    {"unknown composite compression leaves nothing to show",
     [] { Document d = sample(); d.compositeCompression = 9; return d.bytes(); }, "", 3},
    // Sections and resources.
    {"indexed colour table of 767 bytes",
     [] { Document d = sample(); d.mode = 2; d.channels = 1; d.colorModeData.assign(767, 0); return d.bytes(); }, "", 3},
    {"indexed colour table cut by the end of the file",
     [] { Document d = sample(); d.mode = 2; d.channels = 1; d.colorModeData.assign(768, 0);
          // Keeps the 26 header bytes, the 4-byte colour mode data length and then 100 of the 768
          // table bytes, so the table runs past the end of the file.
          Bytes b = d.bytes(); b.resize(26 + 4 + 100); return b; }, "", 2},
    {"resource signature wrong",
     [] { Document d = sample(); d.resources.push_back({1045, {}, "", "8BIX"}); return d.bytes(); }, "", 2},
    {"alpha names longer than the file",
     [] { Document d = sample(); d.resources.push_back({1045, {0, 0}, "", "8BIM", 0x7FFFFFF0}); return d.bytes(); },
     "", 2},
    {"duotone table of version 2",
     [] { Document d = sample(); d.resources.push_back({1066, {0, 2, 0, 0, 0, 0}, ""}); return d.bytes(); }, "", 2},
    {"duotone entries past the resource",
     [] { Document d = sample(); d.resources.push_back({1066, {0, 1, 0, 0, 0, 9, 1, 2, 3}, ""}); return d.bytes(); },
     "", 2},
    {"no group of the name", [] { return sample().bytes(); }, "Missing", 3},
    // Layer records.
    {"channel length 0 would wrap", [] { return withLayer([](Layer& l) { l.channels[0].lengthOverride = 0; }).bytes(); },
     "G", 3},
    {"channel length 1 would wrap", [] { return withLayer([](Layer& l) { l.channels[1].lengthOverride = 1; }).bytes(); },
     "G", 3},
    {"channel data past the end of the file",
     [] { return withLayer([](Layer& l) { l.channels[3].lengthOverride = 0x7FFFFFFF; }).bytes(); }, "G", 2},
    {"channel data past the layer information",
     [] { Document d = withLayer([](Layer& l) { l.channels[3].lengthOverride = 400; });
          // Widening the composite to 1000 samples per channel makes the file long enough for the
          // 400 bytes, so only the layer information's own length is crossed.
          d.composite[0].resize(1000); d.composite[1].resize(1000); d.composite[2].resize(1000);
          d.width = 1000; return d.bytes(); }, "G", 3},
    {"layer rect upside down", [] { return withLayer([](Layer& l) { l.bottom = -5; }).bytes(); }, "G", 3},
    {"layer rect wider than a document may be", [] { return withLayer([](Layer& l) { l.right = 40000; }).bytes(); },
     "G", 3},
    {"mask rect wider than a document may be",
     [] { return withLayer([](Layer& l) { l.hasMask = true; l.mask = {0, -100000, 1, 100000, 0, 0, 20}; }).bytes(); },
     "G", 3},
    {"layer count larger than the section holds",
     [] { Document d = sample(); d.layerCountOverride = 30000; return d.bytes(); }, "G", 3},
    {"channel count larger than the record holds",
     [] { return withLayer([](Layer& l) { l.channelCountOverride = 65535; }).bytes(); }, "G", 3},
    {"extra data past the layer information",
     [] { return withLayer([](Layer& l) { l.extraLengthOverride = 0x10000000; }).bytes(); }, "G", 3},
    {"name count past its block",
     [] { return withLayer([](Layer& l) { l.extraBlocks = psdtest::additionalBlock("luni", {0xFF, 0xFF, 0xFF, 0xFF, 0, 65}); })
          .bytes(); }, "G", 3},
    {"blend signature wrong",
     [] { Bytes b = sample().bytes(); for (std::size_t i = 0; i + 8 <= b.size(); ++i)
            if (std::memcmp(&b[i], "8BIMnorm", 8) == 0) { b[i + 3] = 'X'; break; }
          // The first "8BIMnorm" is the blend signature and key of the first layer record, the
          // group end's. Changing its fourth byte makes the signature "8BIX".
          return b; }, "G", 3},
    {"group nesting too deep",
     [] { Document d = sample(); for (int i = 0; i < 100; ++i) d.layers.push_back(psdtest::groupLayer(u"G"));
          // Adds a hundred more group openings after the sample's layers, none of them closed.
          return d.bytes(); }, "G", 3},
    // Truncated and oversized data that must load without reading or allocating beyond the file.
    {"composite cut in its last row", [] { Bytes b = sample().bytes(); b.pop_back(); return b; }, "", 2},
    {"layer section cut short", [] { return truncated(26 + 4 + 4 + 80); }, "G", 2},
    {"run-length composite counts past the end of the file",
     [] { Document d = sample(); d.compositeCompression = 1; Bytes b = d.bytes(); b.resize(b.size() - 4); return b; },
     "", 2},
    {"run-length composite counts that cannot fill the image",
     [] { Document d = sample(); d.width = 20000; d.height = 1; d.compositeCompression = 1; d.composite.clear();
          // With width 20000 and zero samples, packBits writes 156 repeats of 128 and one of 32,
          // which is 157 pairs or 314 bytes per row. With three channels of one row each, `table`
          // is where the three 2-byte row counts start.
          Bytes b = d.bytes(); std::size_t table = b.size() - 3 * 2 - 3 * 314;
          for (std::size_t i = table; i < table + 6; i += 2) { b[i] = 0; b[i + 1] = 2; }
          // Three counts and six data bytes remain: one 2-byte run per row, far too little to fill
          // a row of 20000.
          b.resize(table + 6 + 6); return b; }, "", 3},
    {"layer far outside the canvas",
     [] { return withLayer([](Layer& l) { l.top = 2000000000; l.bottom = 2000000001; }).bytes(); }, "G", 0},
    {"huge layer rect with a few bytes of data",
     [] { return withLayer([](Layer& l) { l.bottom = 30000; l.right = 30000; }).bytes(); }, "G", 0},
    {"run-length layer channel with rows past its data",
     [] { return withLayer([](Layer& l) { l.channels[1] = psdtest::Channel{0, 1, {0, 200, 0, 1}, -1}; }).bytes(); },
     "G", 0},
};

class PsdHostileFileTest : public testing::TestWithParam<HostileCase> {};

std::string hostileName(const testing::TestParamInfo<HostileCase>& info);

TEST_P(PsdHostileFileTest, GivesItsErrorCode) {
  const HostileCase& c = GetParam();
  // A file of its own: the cases run in parallel processes.
  std::string path = writeFile("hostile-" + hostileName({c, 0}) + ".psd", c.make());
  KUtils::Array2D<KUtils::RGB32Bmp> sink;
  // The alpha name is always "Default", so only the bytes and the colour name differ from case to
  // case.
  EXPECT_EQ(LoadPsdFile(path.c_str(), c.colorName, "Default", sink, nullptr).code(), c.code) << c.what;
}

// Same rule as for the test name: every character other than a letter or digit becomes an
// underscore. The result serves as both the test's name and its file name.
std::string hostileName(const testing::TestParamInfo<HostileCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(CraftedFiles, PsdHostileFileTest, testing::ValuesIn(hostileCases), hostileName);

}  // namespace
