// Render threads look a buffer up at once; the first lookups race to build the coarser levels.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bitmaps/mip_map_bmp_buf.h"

namespace {

using KUtils::AColor;

template <class Buffer>
void fillNoise(Buffer& buffer, int size) {
  ASSERT_TRUE(buffer.setSize(size, size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      buffer.setTexel(x, y, AColor(float((x * 7 + y * 13) % 17) / 16, float(x % 5) / 4, float(y % 3) / 2, 1.0f));
  buffer.prepareLevels();
}

TEST(MipMapThreads, ConcurrentFirstLookupsBuildEveryLevelOnce) {
  constexpr int size = 300;
  MipMapBmpBuf<KUtils::RGB32Bmp> shared, reference;
  fillNoise(shared, size);
  fillNoise(reference, size);
  const int levels = reference.numLevels();
  std::vector<AColor> expected;
  for (int level = 0; level < levels; ++level)
    expected.push_back(reference.levelTexel(0, 0, level));
  const AColor expectedDeriv = reference.lookupFilteredDeriv(0.3f, 0.7f, 0.05f, 0.05f, 1);

  const unsigned threadCount = std::max(4u, std::thread::hardware_concurrency());
  std::vector<std::vector<AColor>> seen(threadCount);
  std::vector<AColor> seenDeriv(threadCount);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      // Half the threads start from the coarsest level, half from the finest.
      seenDeriv[t] = shared.lookupFilteredDeriv(0.3f, 0.7f, 0.05f, 0.05f, 1);
      seen[t].resize(size_t(levels));
      for (int i = 0; i < levels; ++i) {
        const int level = t % 2 ? levels - 1 - i : i;
        seen[t][size_t(level)] = shared.levelTexel(0, 0, level);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (unsigned t = 0; t < threadCount; ++t) {
    EXPECT_EQ(seenDeriv[t], expectedDeriv);
    EXPECT_EQ(seen[t], expected);
  }
  // Each level was built once: the storage counted is the chain's, with nothing left over.
  EXPECT_EQ(shared.memUsage(), reference.memUsage());
}

}  // namespace
