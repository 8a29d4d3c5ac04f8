/*
 * Tests the UTF-8 decoder on whole sequences of one to four bytes and on sequences cut short by
 * the terminator, which must end the text without reading past it. It also checks comparison
 * between strings built from UTF-8, UTF-16 units and ASCII literals.
 */
#include "imagefile/psd_code_point_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <cctype>
#include <string>
#include <vector>

namespace {

struct Utf8Case {
  const char* what;
  std::vector<char> bytes;  // without the terminator
  std::vector<uint32_t> expected;
};

class Utf8DecodeTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8DecodeTest, DecodesUpToTheTerminatorAndNoFurther) {
  const Utf8Case& c = GetParam();
  // Exactly the bytes and the terminator on the heap: a read past the terminator is caught by the sanitizer.
  std::unique_ptr<char[]> text(new char[c.bytes.size() + 1]);
  // The copy is skipped for the empty case, where data() may be null.
  if (!c.bytes.empty())
    std::memcpy(text.get(), c.bytes.data(), c.bytes.size());
  text[c.bytes.size()] = 0;
  EXPECT_EQ(CodePointString::fromUtf8(text.get()).units(), c.expected) << c.what;
}

// Spaces and hyphens in the description become underscores, so "two bytes" names the case
// two_bytes.
std::string caseName(const testing::TestParamInfo<Utf8Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// A lead byte right before the terminator drops only its own sequence; the 'x' before it is kept.
INSTANTIATE_TEST_SUITE_P(
    Names, Utf8DecodeTest,
    testing::Values(Utf8Case{"ASCII", {'A', 'b'}, {'A', 'b'}},
                    Utf8Case{"two bytes", {char(0xC3), char(0xA9)}, {0xE9}},
                    Utf8Case{"three bytes", {char(0xE2), char(0x82), char(0xAC)}, {0x20AC}},
                    Utf8Case{"four bytes", {char(0xF0), char(0x9F), char(0x98), char(0x80)}, {0x1F600}},
                    Utf8Case{"four-byte lead before the terminator", {'x', char(0xF0)}, {'x'}},
                    Utf8Case{"three-byte sequence cut after one continuation", {char(0xE2), char(0x82)}, {}},
                    Utf8Case{"empty", {}, {}}),
    caseName);

TEST(CodePointStringTest, NullTextIsEmpty) { EXPECT_TRUE(CodePointString::fromUtf8(nullptr).empty()); }

TEST(CodePointStringTest, ComparesWithStringsAndAsciiLiterals) {
  const uint16_t units[] = {'G', 'r', 'o', 'u', 'p'};
  CodePointString name = CodePointString::fromUtf16(units, 5);
  EXPECT_TRUE(name.equalsAscii("Group"));
  EXPECT_FALSE(name.equalsAscii("Group 1"));
  EXPECT_FALSE(name.equalsAscii("Grou"));
  EXPECT_EQ(name, CodePointString::fromUtf8("Group"));
  EXPECT_NE(name, CodePointString::fromUtf8("group"));
}

// The units are not paired into U+1F600, so the string differs from the UTF-8 decoding of that
// same character.
TEST(CodePointStringTest, KeepsSurrogateUnitsAsSeparateCodePoints) {
  const uint16_t units[] = {0xD83D, 0xDE00};
  CodePointString name = CodePointString::fromUtf16(units, 2);
  EXPECT_EQ(name.units(), (std::vector<uint32_t>{0xD83D, 0xDE00}));
  EXPECT_NE(name, CodePointString::fromUtf8("\xF0\x9F\x98\x80"));
}

}  // namespace
