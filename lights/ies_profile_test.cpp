/*
 * Tests the IES reader on texts built in memory and on one written file. The cases cover header
 * versions and line ends, number spelling, symmetry folds, luminous shapes and their samples,
 * error messages for malformed input, release, and independence from the locale. parsed expects a
 * text to read cleanly, errorText expects it to fail with no table and answers the message, and
 * expectSmallProfile checks the values kPhotometry must give. Only one test touches the file
 * system.
 */
#include "lights/ies_profile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/host/test_temp.h"

namespace {

// A small type C profile: 3 vertical x 2 horizontal angles, units feet, a 2 x 1 rectangle.
const char* kPhotometry =
    "1 1000 2 3 2 1 1 2 1 0\n"
    "0.5 1 100\n"
    "0 45 90\n"
    "0 90\n"
    "100 80 10\n"
    "90 70 5\n";

// Puts the header lines first, then the tilt line and a newline, then the photometric numbers,
// which default to kPhotometry.
std::string withHeader(const std::string& header, const std::string& tilt, const std::string& body = kPhotometry) {
  return header + tilt + "\n" + body;
}

// A failure is recorded without stopping the test, so the profile is answered either way.
IESProfile parsed(const std::string& text) {
  IESProfile profile;
  const KUtils::ErrorChain error = parseIESText(profile, text, "test.ies");
  EXPECT_FALSE(error.isError()) << text;
  return profile;
}

// Every failing case also checks that no table is left behind; the message is copied into a
// 600-byte buffer.
std::string errorText(const std::string& text) {
  IESProfile profile;
  const KUtils::ErrorChain error = parseIESText(profile, text, "bad.ies");
  char buffer[600] = {};
  error.toText(buffer, sizeof buffer);
  EXPECT_TRUE(error.isError()) << text;
  EXPECT_FALSE(profile.hasTable());
  return buffer;
}

// kPhotometry gives 1 lamp of 1000 lumens, type 1 and units 1 (feet); its sizes 2, 1, 0 classify
// as shape 1.
void expectSmallProfile(const IESProfile& p) {
  EXPECT_EQ(p.type, 1);
  ASSERT_EQ(p.verticalCount, 3);
  ASSERT_EQ(p.horizontalCount, 2);
  EXPECT_EQ(p.verticalAngles, (std::vector<float>{0, 45, 90}));
  EXPECT_EQ(p.horizontalAngles, (std::vector<float>{0, 90}));
  // Multiplier 2 times ballast 0.5 leaves the file's values.
  EXPECT_EQ(p.candela, (std::vector<float>{100, 80, 10, 90, 70, 5}));
  EXPECT_FLOAT_EQ(p.totalLumens, 1000.0f);
  EXPECT_EQ(p.units, 1);
  EXPECT_EQ(p.shape, 1);
}

TEST(IESProfile, EveryHeaderVersionAndLineEndReadsTheSame) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"1986, tilt first", withHeader("", "TILT=NONE")},
      {"1986 keywords", withHeader("[TEST] x\n[MANUFAC] y\n", "TILT=NONE")},
      {"1991", withHeader("IESNA91\n[TEST] x\n", "TILT=NONE")},
      {"1995", withHeader("IESNA:LM-63-1995\n[TEST] x\n", "TILT=NONE")},
      {"2002", withHeader("IESNA:LM-63-2002\n[TEST] x\n[_USER] y\n", "TILT=NONE")},
      {"lower-case keyword and word", withHeader("IESNA:LM-63-2002\n", "tilt=none")},
      {"space before the word", withHeader("", "TILT= NONE")},
      {"a tilt file name", withHeader("", "TILT=lamp.tlt")},
      {"tilt block on one line", withHeader("", "TILT=INCLUDE\n1 2 0 90 1 0.5")},
      {"tilt block wrapped", withHeader("", "TILT=INCLUDE\n1\n3\n0 45\n90\n1.0 0.9\n0.8")},
      {"lower-case include", withHeader("", "TILT=include\n1\n1\n0\n1")},
  };
  // The tilt blocks above hold a geometry, a pair count, then the angles and factors: "1 2 0 90 1
  // 0.5" is two pairs, and the wrapped block is three pairs spread over five lines; each must
  // leave the reader at the same header.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string crlf;
    // Replaces each '\n' with "\r\n" and keeps every other character, so the lines before the tilt
    // line and the numbers after it must read the same both ways.
    for (char ch : c.text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    expectSmallProfile(parsed(c.text));
    expectSmallProfile(parsed(crlf));
  }
}

TEST(IESProfile, ValuesMaySpreadOverLinesAndDecimalsAreNotOctal) {
  // 01, 03 and 02 read as 1, 3 and 2, and the table may spread over lines of any length.
  IESProfile p = parsed("TILT=NONE\n01\n1000\n2 03 02 1 1 2 1 0 0.5 1 100 0 45 90 0 90\n100 80 10 90 70 5");
  EXPECT_EQ(p.verticalCount, 3);
  // 09 would be invalid in octal and must read as 9; units 2 give metres.
  p = parsed("TILT=NONE\n1 1000 1 1 1 1 2 0 0 0 1 1 100 09 0 7\n");
  EXPECT_EQ(p.verticalAngles, (std::vector<float>{9}));
  EXPECT_EQ(p.units, 2);
}

TEST(IESProfile, SymmetryFoldsFollowTheHorizontalAngles) {
  const struct {
    int type;
    const char* angles;
    int count;
    bool mirror1, mirror2;
    float offset;
  } cases[] = {
      {1, "0 90", 2, true, true, 0},         {1, "0 0", 2, true, true, 0},
      {1, "0 90 180", 3, true, false, 0},    {1, "90 180 270", 3, false, true, 90},
      {1, "0 180 360", 3, false, false, 0},  {2, "0 45 90", 3, true, false, 0},
      {2, "-90 0 90", 3, false, false, 0},   {3, "0 90", 2, true, false, 0},
      {3, "-90 90", 2, false, false, 0},     {7, "0 90", 2, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angles);
    std::string table;
    // One candela value per horizontal angle with a single vertical angle of 0, so each case is a
    // 1 x count table. Equal angles such as 0 0 are accepted, and type 7, outside 1 to 3, gets no
    // fold.
    for (int k = 0; k < c.count; ++k) table += "1 ";
    const IESProfile p = parsed("TILT=NONE\n1 100 1 1 " + std::to_string(c.count) + " " + std::to_string(c.type) +
                                " 2 0 0 0\n1 1 0\n0\n" + c.angles + "\n" + table);
    EXPECT_EQ(p.mirror1, c.mirror1);
    EXPECT_EQ(p.mirror2, c.mirror2);
    EXPECT_EQ(p.horizontalOffset, c.offset);
  }
}

TEST(IESProfile, LuminousShapesFromTheSignsOfTheSizes) {
  const struct {
    float width, length, height;
    int shape;
    float shapeWidth, shapeLength;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},        {2, 1, 0, 1, 2, 1},       {-1, 0, 0, 2, -1, 0},   {-1, 0, -1, 3, -1, 0},
      {-1, 0, 1, 4, -1, 0},      {0, 1, -1, 5, 0, 1},      {1, 0, -1, 6, 1, 0},    {-1, 2, 0, 7, -1, 2},
      {1, -2, 1, 8, 1, -2},      {-1, 2, -1, 9, -1, 2},    {1, -2, -1, 10, 1, -2},
      // Length alone and negative is a disc of that diameter.
      {0, -0.5f, 0, 2, -0.5f, 0},
      // Combinations outside the table are points.
      {-0.5f, -0.5f, 0, 0, -0.5f, -0.5f}, {0, -1, 1, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.length << " " << c.height);
    // Units 2 keep the sizes in metres, so the answered width and length are the file's, after the
    // swap that makes (0, -0.5, 0) answer a width of -0.5.
    const IESProfile p = parsed("TILT=NONE\n1 100 1 1 1 1 2 " + std::to_string(c.width) + " " +
                                std::to_string(c.length) + " " + std::to_string(c.height) + "\n1 1 0\n0\n0\n1\n");
    // Starts at -1, so a call that left the shape unset would show.
    int shape = -1;
    const KUtils::Vector size = getLuminousShape(p, shape);
    EXPECT_EQ(shape, c.shape);
    EXPECT_FLOAT_EQ(size.x, c.shapeWidth);
    EXPECT_FLOAT_EQ(size.y, c.shapeLength);
  }
}

TEST(IESProfile, ShapeSizesAndSamplesAreInMetresAndSceneUnits) {
  IESProfile p = parsed(withHeader("", "TILT=NONE"));  // feet, rectangle 2 x 1
  int shape = 0;
  // 2 feet times 0.3048 is 0.6096 m.
  EXPECT_FLOAT_EQ(getLuminousShape(p, shape).x, 0.6096f);
  // Corner of the rectangle, in centimetres.
  const KUtils::Vector corner = sampleLuminousShape(p, 1.0f, 1.0f, 0.01f);
  EXPECT_NEAR(corner.x, 30.48f, 1e-3f);
  EXPECT_NEAR(corner.y, 15.24f, 1e-3f);

  // A disc of diameter 1 m: every sample within radius 0.5, the centre at u = 0.
  p = parsed("TILT=NONE\n1 100 1 1 1 1 2 -1 0 0\n1 1 0\n0\n0\n1\n");
  for (float u : {0.0f, 0.3f, 0.99f}) {
    for (float v : {0.0f, 0.25f, 0.7f}) EXPECT_LE(sampleLuminousShape(p, u, v, 1.0f).length(), 0.5f + 1e-6f);
  }
  // u = 0 makes the radius sqrt(0) = 0, whatever v is.
  EXPECT_EQ(sampleLuminousShape(p, 0.0f, 0.5f, 1.0f).length(), 0.0f);
  // A sphere of diameter 1 m: every sample on its surface.
  p = parsed("TILT=NONE\n1 100 1 1 1 1 2 -1 0 -1\n1 1 0\n0\n0\n1\n");
  EXPECT_NEAR(sampleLuminousShape(p, 0.3f, 0.6f, 1.0f).length(), 0.5f, 1e-6f);
}

// A scale that is not positive, or whose inverse no float holds, puts every sample at the centre, never at infinity.
TEST(IESProfile, SamplesOfAScaleOfNoLengthStayAtTheCentre) {
  const IESProfile p = parsed(withHeader("", "TILT=NONE"));  // feet, rectangle 2 x 1
  // NaN is among the scales, and 1e-39 is a subnormal whose inverse, 1e39, is above the largest
  // float.
  for (const float metresPerUnit : {0.0f, -1.0f, std::nanf(""), 1e-39f}) {
    const KUtils::Vector corner = sampleLuminousShape(p, 1.0f, 1.0f, metresPerUnit);
    EXPECT_EQ(corner.length(), 0.0f) << metresPerUnit;
  }
}

// Points of the shape in scene units are the points in metres divided by the metres per unit, to the last bit, at
// common scales whose inverse no float holds exactly: yards, kilometres, millimetres and inches.
TEST(IESProfile, SamplesAreTheMetresDividedByTheScale) {
  // The first line is in feet and classifies as a rectangle; the others are in metres and classify
  // as shapes 2, 4 and 10.
  const char* shapes[] = {
      "1 100 1 1 1 1 1 2 1 0",        // rectangle, in feet
      "1 100 1 1 1 1 2 -0.7 0 0",     // disc
      "1 100 1 1 1 1 2 -0.3 0 0.9",   // vertical cylinder
      "1 100 1 1 1 1 2 0.4 -0.2 -0.6",  // ellipsoid
  };
  for (const char* shape : shapes) {
    const IESProfile p = parsed(std::string("TILT=NONE\n") + shape + "\n1 1 0\n0\n0\n1\n");
    for (const float metresPerUnit : {0.9144f, 1000.0f, 0.001f, 0.0254f})
      for (int i = 0; i < 400; ++i) {
        // A 20 x 20 grid inside (0, 1): u starts at 0.025 and v at 0.0125, each stepping by 1/20.
        const float u = (i % 20 + 0.5f) / 20, v = (i / 20 + 0.25f) / 20;
        const KUtils::Vector metres = sampleLuminousShape(p, u, v, 1.0f);
        const KUtils::Vector units = sampleLuminousShape(p, u, v, metresPerUnit);
        // Exact equality, with no tolerance; ASSERT stops at the first point that differs.
        ASSERT_TRUE(units.x == metres.x / metresPerUnit && units.y == metres.y / metresPerUnit &&
                    units.z == metres.z / metresPerUnit)
            << shape << " at " << metresPerUnit << " m per unit, u " << u << ", v " << v;
      }
  }
}

TEST(IESProfile, AbsolutePhotometryKeepsItsNegativeLumens) {
  // Two lamps at -1 lumens each: the total must be -2, not made positive.
  const IESProfile p = parsed("TILT=NONE\n2 -1 1 1 1 1 2 0 0 0\n1 1 0\n0\n0\n5\n");
  EXPECT_FLOAT_EQ(getTotalLumens(p), -2.0f);
}

TEST(IESProfile, HostileFilesGiveTheFormatErrorAndNoTable) {
  // Every case below must give this one message, whichever step of the reader refuses it.
  const std::string format = "Error in IES profile format \"bad.ies\"";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"truncated header", "TILT=NONE\n1 1000 1 3"},
      {"no ballast line", "TILT=NONE\n1 1000 1 1 1 1 2 0 0 0\n1 1"},
      {"zero vertical angles", "TILT=NONE\n1 100 1 0 1 1 2 0 0 0\n1 1 0\n0\n"},
      {"negative horizontal angles", "TILT=NONE\n1 100 1 1 -5 1 2 0 0 0\n1 1 0\n0\n0\n1"},
      {"counts past the file", "TILT=NONE\n1 100 1 2000000000 2000000000 1 2 0 0 0\n1 1 0\n0 1 2"},
      {"counts overflowing int", "TILT=NONE\n1 100 1 65536 65536 1 2 0 0 0\n1 1 0\n0 1 2"},
      {"missing candela", "TILT=NONE\n1 100 1 3 1 1 2 0 0 0\n1 1 0\n0 45 90\n0\n100 80"},
      {"missing angle", "TILT=NONE\n1 100 1 3 1 1 2 0 0 0\n1 1 0\n0 45"},
      {"word in the table", "TILT=NONE\n1 100 1 3 1 1 2 0 0 0\n1 1 0\n0 45 90\n0\n100 abc 10"},
      {"number glued to a word", "TILT=NONE\n1 100 1 1 1 1 2 0 0 0\n1 1 0\n0\n0\n5x"},
      {"infinite angle", "TILT=NONE\n1 100 1 2 1 1 2 0 0 0\n1 1 0\n0 inf\n0\n1 1"},
      {"NaN candela", "TILT=NONE\n1 100 1 1 1 1 2 0 0 0\n1 1 0\n0\n0\nnan"},
      {"descending angles", "TILT=NONE\n1 100 1 3 1 1 2 0 0 0\n1 1 0\n0 90 45\n0\n1 1 1"},
      {"fractional count", "TILT=NONE\n1 100 1 1.5 1 1 2 0 0 0\n1 1 0\n0\n0\n1"},
      {"tilt block too short", "TILT=INCLUDE\n1 3 0 45 90 1 1"},
      {"tilt block with a negative count", "TILT=INCLUDE\n1 -3\n1 100 1 1 1 1 2 0 0 0\n1 1 0\n0\n0\n1"},
  };
  // 65536 x 65536 would wrap a 32-bit product to 0, and 2e9 x 2e9 is far beyond the few bytes
  // left; the byte bound refuses both. "5x" fails because a number must fill its word, 1.5 because
  // a count must be whole, and the short tilt block because its three pairs need six values but
  // only five follow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorText(c.text), format);
  }
  // Without any TILT= line the reader answers a message of its own.
  EXPECT_EQ(errorText("IESNA:LM-63-2002\n[TEST] no data\n"), "File \"bad.ies\" does not contain photometric data");
}

TEST(IESProfile, FilesAreOpenedAndMissingOnesNamed) {
  IESProfile profile;
  char buffer[600] = {};
  // A null path fails before any file is opened.
  loadIESProfile(profile, nullptr).toText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "No IES profile specified");
  loadIESProfile(profile, "/nonexistent/lamp.ies").toText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Cannot open IES profile \"/nonexistent/lamp.ies\"");

  // In a folder of its own, made for it: a fresh build has none yet.
  const std::string path = HostTestPath("ies_profile_test.ies");
  // The file holds the same small profile, so reading it must match the in-memory result.
  std::ofstream(path) << withHeader("IESNA:LM-63-2002\n", "TILT=NONE");
  EXPECT_FALSE(loadIESProfile(profile, path.c_str()).isError());
  expectSmallProfile(profile);
  std::remove(path.c_str());
}

TEST(IESProfile, ReleaseReturnsToTheEmptyPoint) {
  IESProfile p = parsed(withHeader("", "TILT=NONE"));
  // After a full parse, release must give back the defaults: type 2, metres, shape 0, and no sizes
  // or counts.
  p.release();
  EXPECT_EQ(p.type, 2);
  EXPECT_FALSE(p.hasTable());
  EXPECT_EQ(p.horizontalCount + p.verticalCount, 0);
  EXPECT_EQ(p.shape, 0);
  EXPECT_EQ(p.units, 2);
  EXPECT_EQ(p.width + p.length + p.height, 0.0f);
}

TEST(IESProfile, ADecimalCommaLocaleDoesNotChangeWhatIsRead) {
  const char* comma = nullptr;
  // Tries a few common names for decimal-comma locales, since which ones exist depends on the
  // machine.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  }
  if (!comma) GTEST_SKIP() << "no decimal-comma locale on this machine";
  // A reader that followed LC_NUMERIC would stop at the '.' in 1.5; the profile must still hold
  // 1.5 and 2.25.
  const IESProfile p = parsed("TILT=NONE\n1 1.5 1 1 1 1 2 0 0 0\n1 1 0\n0\n0\n2.25\n");
  // Back to the C locale before the checks, so the remaining tests run under it.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_FLOAT_EQ(p.totalLumens, 1.5f);
  EXPECT_FLOAT_EQ(p.candela[0], 2.25f);
}

}  // namespace
