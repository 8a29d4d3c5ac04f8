/*
 * Tests of the retry loop, the pause formula, fileExists, makeOpenError and FileHandle. The retry
 * tests install recordPause through setOpenRetryPause, so they never sleep and can count and check
 * each pause the loop asks for; TearDown passes null to put the real sleep back.
 */
#include "imagefile/file_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagefile/file_handle.h"
#include "imagefile/test_fixtures.h"

namespace {

// Every pause the loop requested, in order; SetUp clears it so each test sees only its own.
std::vector<uint32_t> pauses;

void recordPause(uint32_t milliseconds) { pauses.push_back(milliseconds); }

class OpenRetry : public ::testing::Test {
 protected:
  void SetUp() override {
    pauses.clear();
    setOpenRetryPause(recordPause);
  }
  void TearDown() override { setOpenRetryPause(nullptr); }
};

TEST_F(OpenRetry, MissingFileFailsAtOnce) {
  EXPECT_EQ(openFileWithRetry(fixtures::tempPath("no-such-file.png").c_str(), "rb"), nullptr);
  // fopen fails with ENOENT here, not EINVAL, so the loop gives up after its first try and never
  // pauses.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(pauses.empty());
}

TEST_F(OpenRetry, InvalidOpenRetriesTenTimesWithoutAFinalPause) {
  const std::string path = fixtures::tempPath("retry.bin");
  fixtures::writeBytes(path, {1, 2, 3});
  int attempts = 0;
  std::FILE* file = openWithRetry([&] {
    ++attempts;
    return std::fopen(path.c_str(), "z");  // an invalid mode fails with EINVAL
  });
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(attempts, 10);
  // Ten failed tries give nine pauses, because the loop returns on the tenth failure before
  // pausing.
  ASSERT_EQ(pauses.size(), 9u);
  for (uint32_t pause : pauses) {
    EXPECT_GE(pause, 304u);
    EXPECT_LE(pause, 5000u);
  }
}

TEST_F(OpenRetry, SucceedsOnALaterAttempt) {
  const std::string path = fixtures::tempPath("retry-late.bin");
  fixtures::writeBytes(path, {1});
  int attempts = 0;
  // Tries 1 and 2 use the invalid mode and fail with EINVAL; try 3 opens the file, after two
  // pauses.
  FileHandle file(openWithRetry([&] { return std::fopen(path.c_str(), ++attempts < 3 ? "z" : "rb"); }));
  EXPECT_TRUE(file);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(pauses.size(), 2u);
}

TEST(OpenRetryPause, StaysWithinItsRangeForEveryTickCount) {
  // Worked cases: tick 500 gives (5000000 - 500 * 4700) / 1000 = 2650; tick 999 gives the floor of
  // 304; a tick that is a multiple of 1000 gives 5000; large ticks count only their value modulo
  // 1000.
  const struct {
    uint32_t tick, pause;
  } cases[] = {{0, 5000}, {999, 304}, {1000, 5000}, {500, 2650}, {0x80000000u, 1954}, {0xFFFFFFFFu, 3613}};
  for (const auto& c : cases)
    EXPECT_EQ(openRetryPauseMilliseconds(c.tick), c.pause) << c.tick;
}

TEST(FileExists, ReportsWhatIsThere) {
  const std::string path = fixtures::tempPath("exists.bin");
  fixtures::writeBytes(path, {});
  EXPECT_TRUE(fileExists(path.c_str()));
  EXPECT_FALSE(fileExists(fixtures::tempPath("does-not-exist.bin").c_str()));
}

TEST(MakeOpenError, NamesTheErrorNumbers) {
  errno = ENOENT;
  KUtils::ErrorChain chain = makeOpenError();
  EXPECT_EQ(chain.code(), KUtils::IMG_ERROR_OPEN);
  char text[128];
  chain.toText(text, sizeof text);
  EXPECT_STREQ(text, "[makeOpenError] Failed to open file: 2 (2)");
}

TEST(FileHandle, ClosingTwiceIsHarmless) {
  const std::string path = fixtures::tempPath("handle.bin");
  fixtures::writeBytes(path, {7});
  FileHandle file(std::fopen(path.c_str(), "rb"));
  ASSERT_TRUE(file);
  file.close();
  file.close();
  EXPECT_FALSE(file);
}

}  // namespace
