// KELO_TEX_FILTERING is read once per process, so each setting runs as its own test program run
// (see CMakeLists.txt); without the variable every buffer keeps its own mode.
#include "bitmaps/texture_filter_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bitmaps/texture_filters.h"

namespace KUtils {
namespace {

int expectedOverride(const char* value) {
  if (std::strcmp(value, "1") == 0)
    return FILTER_BICUBIC;
  return std::strcmp(value, "2") == 0 ? FILTER_QUADRATIC : FILTER_BILINEAR;
}

TEST(TextureFilterSetting, VariableOverridesEveryBufferMode) {
  const char* value = std::getenv("KELO_TEX_FILTERING");
  // Concurrent first reads agree.
  std::vector<int> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&seen, t] { seen[size_t(t)] = bitmapFilterSetting().filterFor(t % 3); });
  for (std::thread& thread : threads)
    thread.join();
  for (int bufferMode = 0; bufferMode < 3; ++bufferMode) {
    const int expected = value ? expectedOverride(value) : bufferMode;
    EXPECT_EQ(bitmapFilterSetting().filterFor(bufferMode), expected);
    EXPECT_EQ(exrFilterSetting().filterFor(bufferMode), expected);
    for (int t = bufferMode; t < 8; t += 3)
      EXPECT_EQ(seen[size_t(t)], expected);
  }
}

TEST(TextureFilterSetting, LaterChangesOfTheVariableAreNotSeen) {
  const int before = bitmapFilterSetting().filterFor(1);
  setenv("KELO_TEX_FILTERING", "2", 1);
  EXPECT_EQ(bitmapFilterSetting().filterFor(1), before);
}

}  // namespace
}  // namespace KUtils
