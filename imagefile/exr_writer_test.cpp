/*
 * Tests WriteExrFile by writing a TestImage, a source that fills each requested row from a fixed
 * formula and can fail or throw at a chosen row. Each file is then read back through OpenEXR.
 * Settings are changed through the shared exrWriteSettings() object, which the fixture resets
 * after every test so that one case cannot leak into the next. expectPixels is the common check:
 * it reads a file's first rows as floats and compares them with the formula, so partial files from
 * failed writes are checked the same way as complete ones.
 */
#include "imagefile/exr_writer.h"

#include <IexBaseExc.h>
#include <ImfBoxAttribute.h>
#include <ImfChannelList.h>
#include <ImfFloatAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfIntAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfStdIO.h>
#include <ImfStringAttribute.h>
#include <ImfVecAttribute.h>
#include <gtest/gtest.h>
#include <openexr.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <kelocore.h>

#include "imagefile/test_fixtures.h"

namespace {

// An image whose pixel (x, y) is (x, y, x + y, 0.5) scaled to values halves hold exactly.
class TestImage : public ExrImageSource {
 public:
  // A failingRow of -1 matches no row, since the writer asks for rows from 0; failingRowThrows
  // chooses between throwing Iex::IoExc and returning false at that row.
  TestImage(int width, int height, int failingRow = -1, bool failingRowThrows = false)
      : w(width), h(height), failingRow(failingRow), failingRowThrows(failingRowThrows) {}
  int width() const override { return w; }
  int height() const override { return h; }
  // Records the channel ids and asserts the shape of the writer's request: one whole row, format
  // 303, and a pitch of four floats per pixel.
  bool fetch(int colourChannel, int alphaChannel, const ImgRect& rect, int formatCode, int rowBytes, void* buffer, int, int,
             int) override {
    lastColourChannel = colourChannel;
    lastAlphaChannel = alphaChannel;
    EXPECT_EQ(formatCode, 303);
    EXPECT_EQ(rowBytes, w * 16);
    EXPECT_EQ(rect.x0, 0);
    EXPECT_EQ(rect.x1, w);
    EXPECT_EQ(rect.y1, rect.y0 + 1);
    EXPECT_EQ(rect.height, 1);
    if (rect.y0 == failingRow && failingRowThrows)
      throw Iex::IoExc("row unavailable");
    if (rect.y0 == failingRow)
      return false;
    float* out = static_cast<float*>(buffer);
    for (int x = 0; x < w; ++x) {
      const KUtils::AColor c = colour(x, rect.y0);
      out[4 * x] = c.r, out[4 * x + 1] = c.g, out[4 * x + 2] = c.b, out[4 * x + 3] = c.a;
    }
    return true;
  }
  // Every component is a small multiple of 1/8, which a half stores exactly, so half files compare
  // equal to the formula; (3, 5) gives (0.75, 2.5, 1.0, 0.5).
  static KUtils::AColor colour(int x, int y) { return KUtils::AColor(x * 0.25f, y * 0.5f, (x + y) * 0.125f, 0.5f); }

  int lastColourChannel = 0, lastAlphaChannel = 0;

 private:
  int w, h, failingRow;
  bool failingRowThrows;
};

// Restores the start settings after each test.
class ExrWriter : public testing::Test {
 protected:
  // exrWriteSettings() returns one static object that the writer reads on every call.
  void TearDown() override { exrWriteSettings() = ExrWriteSettings(); }
};

// The file's first `rows` rows hold the test image (A the fill 9 without alpha).
void expectPixels(const std::string& path, int width, int rows, bool withAlpha) {
  // The file is opened first so that even a zero-row check fails when the file is missing or
  // unreadable.
  Imf::InputFile file(path.c_str());
  if (rows == 0)
    return;
  std::vector<float> values(static_cast<size_t>(width) * rows * 4, -1.0f);
  Imf::FrameBuffer frameBuffer;
  const char* names[] = {"R", "G", "B", "A"};
  for (int c = 0; c < 4; ++c)
    frameBuffer.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&values[c]), 16, width * 16, 1, 1, 9.0));
  file.setFrameBuffer(frameBuffer);
  // Only rows 0 to rows - 1 are read, so chunks missing after a failed write are never touched.
  file.readPixels(0, rows - 1);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) {
      const float* p = &values[(static_cast<size_t>(y) * width + x) * 4];
      const KUtils::AColor e = TestImage::colour(x, y);
      // Exact equality holds because the formula's values are exact in both float and half.
      ASSERT_EQ(KUtils::AColor(p[0], p[1], p[2], p[3]), KUtils::AColor(e.r, e.g, e.b, withAlpha ? e.a : 9.0f)) << x << ", " << y;
    }
}

// bitsPerChannel 32 gives FLOAT channels, code 0 falls to ZIP, and a non-negative alpha id adds A.
// The 7 x 5 image has the inclusive data window (0, 0) to (6, 4), and no camera attributes are
// written.
TEST_F(ExrWriter, StartSettingsWriteFloatChannelsWithZip) {
  const std::string path = fixtures::tempPath("written.exr");
  TestImage image(7, 5);
  ASSERT_EQ(WriteExrFile(path.c_str(), image, 3, 4).code(), 0);
  EXPECT_EQ(image.lastColourChannel, 3);
  EXPECT_EQ(image.lastAlphaChannel, 4);
  Imf::InputFile file(path.c_str());
  const Imf::Header& header = file.header();
  EXPECT_EQ(header.compression(), Imf::ZIP_COMPRESSION);
  EXPECT_EQ(header.dataWindow(), Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(6, 4)));
  EXPECT_EQ(header.displayWindow(), header.dataWindow());
  EXPECT_EQ(header.lineOrder(), Imf::INCREASING_Y);
  int channels = 0;
  for (auto it = header.channels().begin(); it != header.channels().end(); ++it, ++channels)
    EXPECT_EQ(it.channel().type, Imf::FLOAT) << it.name();
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(header.findTypedAttribute<Imf::M44fAttribute>("cameraTransform"), nullptr);
  expectPixels(path, 7, 5, true);
}

TEST_F(ExrWriter, HalfSamplesWithoutAlpha) {
  const std::string path = fixtures::tempPath("half.exr");
  // 16 selects half samples and code 5 selects PIZ; alpha -1 leaves A out, so expectPixels sees
  // its fill value 9 there.
  exrWriteSettings().bitsPerChannel = 16;
  exrWriteSettings().compression = 5;
  TestImage image(9, 4);
  ASSERT_EQ(WriteExrFile(path.c_str(), image, 0, -1).code(), 0);
  {
    Imf::InputFile file(path.c_str());
    EXPECT_EQ(file.header().compression(), Imf::PIZ_COMPRESSION);
    EXPECT_EQ(file.header().channels().findChannel("A"), nullptr);
    ASSERT_NE(file.header().channels().findChannel("R"), nullptr);
    EXPECT_EQ(file.header().channels().findChannel("R")->type, Imf::HALF);
  }
  expectPixels(path, 9, 4, false);
}

TEST_F(ExrWriter, CompressionCodesMapExplicitly) {
  // Codes 0, 7, 9 and -1 lie outside 1 to 6, and all of them fall to ZIP.
  const std::pair<int, Imf::Compression> table[] = {
      {0, Imf::ZIP_COMPRESSION},  {1, Imf::NO_COMPRESSION},  {2, Imf::RLE_COMPRESSION}, {3, Imf::ZIPS_COMPRESSION},
      {4, Imf::ZIP_COMPRESSION},  {5, Imf::PIZ_COMPRESSION}, {6, Imf::PXR24_COMPRESSION}, {7, Imf::ZIP_COMPRESSION},
      {9, Imf::ZIP_COMPRESSION}, {-1, Imf::ZIP_COMPRESSION},
  };
  for (const auto& [code, compression] : table)
    EXPECT_EQ(exrCompression(code), compression) << code;
}

// A failed fetch still gives code 7, and the file keeps every row before it, also when those rows share
// their chunk with the failed one (ZIP and PXR24 compress 16 rows together, PIZ 32).
TEST_F(ExrWriter, FailedFetchKeepsTheRowsBeforeIt) {
  struct Case {
    int compression;
    int bitsPerChannel;
    int height;
    int failingRow;
  };
  // Traced through the writer's chunkEnd: with ZIP, row 5 failing pads rows 5 to 15, since 5 + (16
  // - 5) = 16. Row 16 sits on a boundary and pads nothing, and row 0 leaves no rows. Height 20
  // with row 18 stops at min(20, 32) = 20, and PIZ row 33 pads to 64. Codes 1 and 3 give one row
  // per chunk, so nothing is padded.
  const Case cases[] = {
      {0, 32, 40, 5},  {0, 32, 40, 16}, {0, 32, 40, 0}, {0, 32, 20, 18}, {0, 16, 40, 7},
      {5, 32, 70, 33}, {6, 32, 40, 9},  {1, 32, 10, 3}, {3, 16, 10, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "compression " << c.compression << ", bits " << c.bitsPerChannel << ", height "
                                    << c.height << ", failing row " << c.failingRow);
    const std::string path = fixtures::tempPath("failed_fetch.exr");
    exrWriteSettings().compression = c.compression;
    exrWriteSettings().bitsPerChannel = c.bitsPerChannel;
    TestImage image(4, c.height, c.failingRow);
    EXPECT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), 7);
    // With failingRow as the row count, exactly the rows fetched before the failure must read
    // back.
    EXPECT_NO_THROW(expectPixels(path, 4, c.failingRow, true));
  }
}

// An exception while the file is open is reported as code 7, and the file keeps the rows written before.
TEST_F(ExrWriter, ExceptionWhileWritingKeepsTheRowsBeforeIt) {
  const std::string path = fixtures::tempPath("exception.exr");
  // With no compression each chunk holds one row, so rows 0 to 2 are already written when row 3
  // throws. The file is closed as the exception leaves the try block, and the captured text is the
  // exception's message.
  exrWriteSettings().compression = 1;
  TestImage image(4, 8, 3, true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "row unavailable\n");
  EXPECT_NO_THROW(expectPixels(path, 4, 3, true));
}

TEST_F(ExrWriter, ExtraAndCameraAttributes) {
  const std::string path = fixtures::tempPath("attributes.exr");
  exrWriteSettings().extraAttributes = "gain=2; owner='me'";
  exrWriteSettings().writeCamera = true;
  exrWriteSettings().camera.projection = 2;
  exrWriteSettings().camera.fov = 45.0f;
  exrWriteSettings().camera.transform[3][0] = 10.0f;
  TestImage image(2, 2);
  // The file is written twice to show that the settings are read, not consumed: both writes give
  // the same header, and the text is unchanged afterwards.
  for (int write = 0; write < 2; ++write) {
    ASSERT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), 0);
    Imf::InputFile file(path.c_str());
    EXPECT_EQ(file.header().typedAttribute<Imf::IntAttribute>("gain").value(), 2) << "write " << write;
    EXPECT_EQ(file.header().typedAttribute<Imf::IntAttribute>("cameraProjection").value(), 2);
    EXPECT_EQ(file.header().typedAttribute<Imf::FloatAttribute>("cameraFov").value(), 45.0f);
    // Camera fields left at their zero defaults are still written.
    EXPECT_EQ(file.header().typedAttribute<Imf::FloatAttribute>("cameraFNumber").value(), 0.0f);
    EXPECT_EQ(file.header().typedAttribute<Imf::M44fAttribute>("cameraTransform").value()[3][0], 10.0f);
  }
  EXPECT_EQ(exrWriteSettings().extraAttributes, "gain=2; owner='me'");
}

TEST_F(ExrWriter, MalformedExtraTextIsReportedAndTheFileWritten) {
  const std::string path = fixtures::tempPath("malformed.exr");
  // b has no '=', so the parse ends at position 5, the end of the text; a=1 before it is still
  // stored and the pixels are written.
  exrWriteSettings().extraAttributes = "a=1;b";
  TestImage image(3, 2);
  testing::internal::CaptureStderr();
  ASSERT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[<unnamed>::WriteEXRExtraAttributes] Unexpected end of stream at position 5\n");
  Imf::InputFile file(path.c_str());
  EXPECT_EQ(file.header().typedAttribute<Imf::IntAttribute>("a").value(), 1);
  expectPixels(path, 3, 2, true);
}

// An attribute's type and its value as the file stores it.
std::string stored(const Imf::Attribute& attribute) {
  Imf::StdOSStream out;
  attribute.writeValueTo(out, 2);
  return std::string(attribute.typeName()) + ": " + out.str();
}

// The written file's header: OpenEXR's own fields given with their own types are written, numbers are
// read as atoi and atof read them, and the items after each are still written.
TEST_F(ExrWriter, ExtraAttributesAsTheFileHoldsThem) {
  struct Case {
    const char* item;
    const char* name;
    std::shared_ptr<Imf::Attribute> expected;
  };
  // +007 is the int 7. 5-3 and 2024-01-05 keep their leading number as a float, and 12345678901,
  // beyond int range, becomes a float. Exponents that are too large or too small give infinity or
  // a signed zero.
  const Case cases[] = {
      {"displayWindow=(-10, -20, 99, 49)", "displayWindow",
       std::make_shared<Imf::Box2iAttribute>(Imath::Box2i(Imath::V2i(-10, -20), Imath::V2i(99, 49)))},
      {"pixelAspectRatio=2.5", "pixelAspectRatio", std::make_shared<Imf::FloatAttribute>(2.5f)},
      {"screenWindowWidth=1e", "screenWindowWidth", std::make_shared<Imf::FloatAttribute>(1.0f)},
      {"screenWindowCenter=(0.5, -1.5)", "screenWindowCenter", std::make_shared<Imf::V2fAttribute>(Imath::V2f(0.5f, -1.5f))},
      {"name=beauty", "name", std::make_shared<Imf::StringAttribute>("beauty")},
      {"v=-", "v", std::make_shared<Imf::IntAttribute>(0)},
      {"v=+", "v", std::make_shared<Imf::IntAttribute>(0)},
      {"v=+007", "v", std::make_shared<Imf::IntAttribute>(7)},
      {"v=1e", "v", std::make_shared<Imf::FloatAttribute>(1.0f)},
      {"v=1.2.3", "v", std::make_shared<Imf::FloatAttribute>(1.2f)},
      {"v=5-3", "v", std::make_shared<Imf::FloatAttribute>(5.0f)},
      {"v=+-5", "v", std::make_shared<Imf::FloatAttribute>(0.0f)},
      {"v=-e5", "v", std::make_shared<Imf::FloatAttribute>(0.0f)},
      {"v=-.5e1", "v", std::make_shared<Imf::FloatAttribute>(-5.0f)},
      {"v=1e+", "v", std::make_shared<Imf::FloatAttribute>(1.0f)},
      {"v=2024-01-05", "v", std::make_shared<Imf::FloatAttribute>(2024.0f)},
      {"v=12345678901", "v", std::make_shared<Imf::FloatAttribute>(12345678901.0f)},
      {"v=1e999", "v", std::make_shared<Imf::FloatAttribute>(std::numeric_limits<float>::infinity())},
      {"v=-1e39", "v", std::make_shared<Imf::FloatAttribute>(-std::numeric_limits<float>::infinity())},
      {"v=1000e-1002", "v", std::make_shared<Imf::FloatAttribute>(0.0f)},
      {"v=-1e-999", "v", std::make_shared<Imf::FloatAttribute>(-0.0f)},
      {"v=0.000001e1000000000000000000000", "v", std::make_shared<Imf::FloatAttribute>(std::numeric_limits<float>::infinity())},
      {"v=(-, 2)", "v", std::make_shared<Imf::V2iAttribute>(Imath::V2i(0, 2))},
      {"v=(1e, 5-3)", "v", std::make_shared<Imf::V2fAttribute>(Imath::V2f(1.0f, 5.0f))},
  };
  const std::string path = fixtures::tempPath("extra.exr");
  TestImage image(3, 2);
  for (const Case& c : cases) {
    // The trailing after=1 shows that the parse went on past each item.
    exrWriteSettings().extraAttributes = std::string(c.item) + "; after=1";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), 0) << c.item;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.item;
    Imf::InputFile file(path.c_str());
    // A missing attribute maps to none, which matches no stored() string, so the comparison fails.
    const Imf::Attribute* written = file.header().find(c.name) == file.header().end() ? nullptr : &file.header()[c.name];
    EXPECT_EQ(written ? stored(*written) : "none", stored(*c.expected)) << c.item;
    EXPECT_NE(file.header().findTypedAttribute<Imf::IntAttribute>("after"), nullptr) << c.item;
  }
}

// Names the file's layout depends on stop the parse (reported, the file written without them and the
// items after them); OpenEXR's own fields given with another type, or with a value OpenEXR refuses, are
// a write error.
TEST_F(ExrWriter, ReservedAndConflictingNames) {
  struct Case {
    const char* item;
    int code;
  };
  // The code 0 rows are reserved names the parser refuses, reported at position 0. The code 7 rows
  // are OpenEXR's own fields given another type or a refused value, such as an integer or zero
  // aspect ratio or an inverted display window.
  const Case cases[] = {
      {"dataWindow=(0, 0, 1, 1)", 0},
      {"dataWindow=(0, 0, 2, 1)", 0},
      {"type=7", 0},
      {"tiles=(16, 16)", 0},
      {"chunkCount=1.5", 0},
      {"chunkCount=many", 0},
      {"version=2", 0},
      {"version=1.0", 0},
      {"version=one", 0},
      {"name=7", 0},
      {"pixelAspectRatio=2", 7},
      {"pixelAspectRatio=0.0", 7},
      {"screenWindowCenter=(1, 1)", 7},
      {"displayWindow=(5, 5, 0, 0)", 7},
      {"channels=R", 7},
      {"compression=1", 7},
      {"lineOrder=0", 7},
  };
  const std::string path = fixtures::tempPath("reserved.exr");
  TestImage image(3, 2);
  for (const Case& c : cases) {
    // Removed first so that a file left by an earlier case cannot pass the checks.
    std::filesystem::remove(path);
    exrWriteSettings().extraAttributes = std::string(c.item) + "; after=1";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), c.code) << c.item;
    const std::string message = testing::internal::GetCapturedStderr();
    if (c.code != 0)
      continue;
    EXPECT_NE(message.find("is reserved at position 0"), std::string::npos) << c.item << ": " << message;
    Imf::InputFile file(path.c_str());
    // The 3 x 2 image keeps its own window, (0, 0) to (2, 1). after=1 is absent because the parse
    // stopped at the reserved item, and tiles added no tile description.
    EXPECT_EQ(file.header().dataWindow(), Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(2, 1))) << c.item;
    EXPECT_EQ(file.header().findTypedAttribute<Imf::IntAttribute>("after"), nullptr) << c.item;
    EXPECT_FALSE(file.header().hasTileDescription()) << c.item;
    EXPECT_NO_THROW(expectPixels(path, 3, 2, true)) << c.item;
  }
}

// The part's type as a string, its chunk count as an int and the format version as the int 1 are written as given:
// OpenEXR writes its own type in place of the string and its own version, and every reader, strict ones too, reads
// the file and counts its chunks for itself.
TEST_F(ExrWriter, PartTypeChunkCountAndVersionInTheirOwnFormsAreWritten) {
  // A tiledimage type, arbitrary chunk counts and version 1 are all accepted without a message,
  // yet the file stays a scan-line file.
  const char* items[] = {"type=tiledimage", "type=scanlineimage", "chunkCount=1", "chunkCount=5", "chunkCount=-7",
                         "chunkCount=100000000", "version=1"};
  const std::string path = fixtures::tempPath("part.exr");
  TestImage image(3, 40);  // three chunks of 16 rows
  for (const char* item : items) {
    SCOPED_TRACE(item);
    std::filesystem::remove(path);
    exrWriteSettings().extraAttributes = std::string(item) + "; after=1";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteExrFile(path.c_str(), image, 0, 0).code(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    {
      Imf::InputFile file(path.c_str());
      EXPECT_NE(file.header().findTypedAttribute<Imf::IntAttribute>("after"), nullptr);
      EXPECT_FALSE(file.header().hasTileDescription());
    }
    EXPECT_NO_THROW(expectPixels(path, 3, 40, true));
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    // Strict header mode with messages silenced and a no-op error handler, so only the returned
    // codes decide. 40 rows in ZIP chunks of 16 give ceil(40 / 16) = 3 chunks, whatever chunkCount
    // said.
    init.flags = EXR_CONTEXT_FLAG_STRICT_HEADER | EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char*) {};
    exr_context_t strict = nullptr;
    EXPECT_EQ(exr_start_read(&strict, path.c_str(), &init), EXR_ERR_SUCCESS);
    int32_t chunks = 0;
    EXPECT_EQ(exr_get_chunk_count(strict, 0, &chunks), EXR_ERR_SUCCESS);
    EXPECT_EQ(chunks, 3);
    exr_finish(&strict);
  }
}

TEST_F(ExrWriter, LibraryFailuresGiveTheWriteError) {
  struct Case {
    const char* reason;
    std::string path;
    const char* extra;
    bool camera;
  };
  // cameraFov=wide stores a string under a name that the camera step then inserts as a float, and
  // the deep types are refused with ZIP. In each case something must be printed and no file may
  // remain.
  const Case cases[] = {
      {"folder does not exist", "/nonexistent/folder/out.exr", "", false},
      {"attribute of a conflicting type", fixtures::tempPath("conflict.exr"), "cameraFov=wide", true},
      // Deep data takes no ZIP compression.
      {"deep scan-line part", fixtures::tempPath("deep.exr"), "type=deepscanline", false},
      {"deep tiled part", fixtures::tempPath("deep-tiled.exr"), "type=deeptile", false},
  };
  for (const Case& c : cases) {
    exrWriteSettings().extraAttributes = c.extra;
    exrWriteSettings().writeCamera = c.camera;
    TestImage image(2, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteExrFile(c.path.c_str(), image, 0, 0).code(), 7) << c.reason;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(message.empty()) << c.reason;
    EXPECT_FALSE(std::filesystem::exists(c.path)) << c.reason;
  }
}

}  // namespace
