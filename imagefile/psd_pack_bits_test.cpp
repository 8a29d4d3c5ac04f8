/*
 * Feeds each case in the table to unpackBits and checks three things: the count returned, the
 * bytes written and that the byte at the capacity is untouched. Each case also gives the test its
 * name.
 */
#include "imagefile/psd_pack_bits.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct UnpackCase {
  const char* what;
  std::vector<uint8_t> input;
  std::size_t capacity;
  std::vector<uint8_t> expected;
};

class UnpackBitsTest : public testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackBitsTest, ProducesExactlyTheBytesTheInputHolds) {
  const UnpackCase& c = GetParam();
  // Filling eight spare bytes with 0xEE lets the last check see a write at the capacity.
  std::vector<uint8_t> output(c.capacity + 8, 0xEE);
  // A heap copy of exactly the input's length, so that a read past it is caught by the sanitizer.
  std::vector<uint8_t> input(c.input);
  std::size_t produced = unpackBits(input.data(), input.size(), output.data(), c.capacity);
  ASSERT_EQ(produced, c.expected.size()) << c.what;
  EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + long(produced)), c.expected) << c.what;
  EXPECT_EQ(output[c.capacity], 0xEE) << c.what << ": wrote past the capacity";
}

// gtest names may hold only letters, digits and underscores, so every other character of the
// description becomes an underscore.
std::string caseName(const testing::TestParamInfo<UnpackCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// In "output cut to the row", 0xF9 is -7, a repeat of 8 bytes that is cut to the capacity of 3;
// the loop then stops before reading the rest.
INSTANTIATE_TEST_SUITE_P(
    Runs, UnpackBitsTest,
    testing::Values(
        UnpackCase{"literal of three", {2, 10, 20, 30}, 16, {10, 20, 30}},
        UnpackCase{"repeat of four", {0xFD, 7}, 16, {7, 7, 7, 7}},
        UnpackCase{"-128 is skipped", {0x80, 0, 5}, 16, {5}},
        UnpackCase{"literal then repeat", {1, 1, 2, 0xFF, 9}, 16, {1, 2, 9, 9}},
        UnpackCase{"repeat of 128", {0x81, 3}, 200, std::vector<uint8_t>(128, 3)},
        UnpackCase{"literal cut by the end of the input", {4, 1, 2}, 16, {1, 2}},
        UnpackCase{"repeat header at the end of the input", {0, 5, 0xFE}, 16, {5}},
        UnpackCase{"output cut to the row", {0xF9, 4, 1, 8, 9}, 3, {4, 4, 4}},
        UnpackCase{"literal cut to the row", {3, 1, 2, 3, 4}, 2, {1, 2}},
        UnpackCase{"empty input", {}, 16, {}}),
    caseName);

}  // namespace
