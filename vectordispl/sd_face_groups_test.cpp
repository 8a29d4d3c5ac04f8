#include "vectordispl/sd_face_groups.h"

#include <gtest/gtest.h>

#include <cstring>

namespace KUtils {
namespace {

// Runs of every size come back whole, zeroed and found again from their index: a small first chunk, a run longer
// than a large page's worth, and a run after it that continues its last part.
TEST(SDFaceGroupStore, RunsOfAnySizeAreWholeAndFoundFromTheirIndex) {
  SDFaceGroupStore store;
  const int sizes[] = {3, SDFaceGroupStore::kFirstChunkGroups - 3, 2, int(SDFaceGroupStore::kChunkGroups) + 10, 1};
  std::vector<std::pair<uint32_t, SDFaceGroup*>> runs;
  for (int size : sizes) {
    uint32_t index = 0;
    SDFaceGroup* run = store.newRunLocked(size, index);
    EXPECT_EQ(store.at(index), run);
    EXPECT_EQ(store.at(index + uint32_t(size) - 1), run + size - 1) << "a run lies in one piece";
    const SDFaceGroup zero{};
    EXPECT_EQ(std::memcmp(run + size - 1, &zero, sizeof zero), 0);
    for (int g = 0; g < size; ++g) run[g].p0[0][0] = float(size);
    runs.emplace_back(index, run);
  }
  for (size_t r = 0; r < runs.size(); ++r) EXPECT_EQ(store.at(runs[r].first)->p0[0][0], float(sizes[r]));
  EXPECT_EQ(store.bytesLocked(), SDFaceGroupStore::kFirstChunkGroups * (long long)sizeof(SDFaceGroup) +
                                     3 * (long long)largePageBytes)
      << "the small chunk, a chunk for the third run, two for the long one";
  store.freeAllLocked();
  EXPECT_EQ(store.bytesLocked(), 0);
}

}  // namespace
}  // namespace KUtils
