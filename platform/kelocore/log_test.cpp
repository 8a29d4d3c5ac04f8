/*
 * Tests the log. Formatted lines and warnings go to separate lists with their levels, one-string
 * calls take the text literally, and progress output reaches the core's log with its verbosity and
 * group indentation. Lines written from many threads at once are all kept.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace KUtils {
namespace {

TEST(KeloLog, FormatsLinesAndWarningsApart) {
  KeloLog log;
  log.print("Flake maps for material \"%s\" take %u MB", "paint", 12u);
  // A warning keeps its trailing newline; no text is trimmed.
  log.warning(4, 10000, "Invalid bump normal from texture \"%s\"\n", "noise");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Flake maps for material \"paint\" take 12 MB");
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(log.warnings()[0], "Invalid bump normal from texture \"noise\"\n");
  EXPECT_EQ(log.warningLevels(), (std::vector<std::pair<int, int>>{{4, 10000}}));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(log.warningLevels().empty());
}

TEST(KeloLog, TakesOneStringLinesAsTheyStand) {
  KeloLog log;
  log.printString("100% done %s");
  log.warningString("ignored %d");
  // A null string still adds a line, and that line is empty.
  log.printString(nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"100% done %s", ""}));
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"ignored %d"}));
  EXPECT_EQ(log.warningLevels(), (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST(KeloLog, ProgressLinesKeepTheirVerbosityAndGroupsIndent) {
  KeloCore core;
  KeloProgress& progress = *core.getProgress();
  progress.log(30000, "Building %i faces.\n", 3);
  progress.openGroup();
  // Inside one open group the line gains two leading spaces.
  progress.log(20000, "Depth: %g", 1.5);
  progress.closeGroup();
  core.getLog()->print("after");
  EXPECT_EQ(core.getLog()->lines(), (std::vector<std::string>{"Building 3 faces.\n", "  Depth: 1.5", "after"}));
  EXPECT_EQ(core.getLog()->lineLevels(), (std::vector<int>{30000, 20000, 0}));
  // Without the renderer's log the lines go nowhere.
  core.setLogAvailable(false);
  progress.log(30000, "lost");
  core.setLogAvailable(true);
  // Making the log available again does not bring the lost line back.
  EXPECT_EQ(core.getLog()->lines().size(), 3u);
}

// 8 threads × 200 lines = 1600, so any line lost under contention shows as a smaller count.
TEST(KeloLog, KeepsEveryLineWrittenFromManyThreads) {
  KeloLog log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i)
        log.printLevel(30000, "thread %d line %d", t, i);
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(log.lines().size(), 1600u);
}

}  // namespace
}  // namespace KUtils
