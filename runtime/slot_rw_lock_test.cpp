/*
 * Tests SlotRWLock: slots outside the set number are refused, a writer's own read locks are parked
 * and given back, nested writes keep the other slots held until the last unlock, and under
 * contention no reader sees a half-finished write.
 */
#include "runtime/slot_rw_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(SlotRWLock, RefusesSlotsItDoesNotHave) {
  KUtils::SlotRWLock lock;
  EXPECT_FALSE(lock.lockRead(0));
  EXPECT_FALSE(lock.lockWrite(0));
  ASSERT_TRUE(lock.setNumSlots(2));
  // Below zero, one past the last and far beyond all answer false and leave the write depth at 0.
  for (int slot : {-1, 2, 1 << 30}) {
    EXPECT_FALSE(lock.lockRead(slot)) << slot;
    EXPECT_FALSE(lock.unlockRead(slot)) << slot;
    EXPECT_FALSE(lock.lockWrite(slot)) << slot;
    EXPECT_FALSE(lock.unlockWrite(slot)) << slot;
  }
  EXPECT_EQ(lock.writeDepth(), 0);
  // A negative count fails and leaves no slots.
  EXPECT_FALSE(lock.setNumSlots(-1));
  EXPECT_EQ(lock.numSlots(), 0);
}

TEST(SlotRWLock, AWriterKeepsItsReadLocksAndMayReadWhileWriting) {
  KUtils::SlotRWLock lock;
  ASSERT_TRUE(lock.setNumSlots(3));
  lock.lockRead(1);
  lock.lockRead(1);
  EXPECT_EQ(lock.readers(1), 2);
  ASSERT_TRUE(lock.lockWrite(1));
  // lockWrite parks slot 1's two read locks; unlockWrite gives them back.
  EXPECT_EQ(lock.readers(1), 0);
  EXPECT_TRUE(lock.lockRead(1));
  EXPECT_TRUE(lock.unlockRead(1));
  ASSERT_TRUE(lock.unlockWrite(1));
  EXPECT_EQ(lock.readers(1), 2);
  EXPECT_EQ(lock.writeDepth(), 0);
}

TEST(SlotRWLock, NestedWritesHoldTheOtherSlotsUntilTheLastUnlock) {
  KUtils::SlotRWLock lock;
  ASSERT_TRUE(lock.setNumSlots(2));
  lock.lockRead(0);
  ASSERT_TRUE(lock.lockWrite(0));
  ASSERT_TRUE(lock.lockWrite(0));
  EXPECT_EQ(lock.writeDepth(), 2);

  // The reader is let in once the outer write is unlocked, and tells when it is about to ask for its lock.
  std::promise<void> unlockedOnce, asking;
  std::atomic<bool> readerIn{false};
  std::thread reader([&] {
    unlockedOnce.get_future().wait();
    asking.set_value();
    // Blocks while the writer, at depth 1, still holds slot 1.
    lock.lockRead(1);
    readerIn = true;
    lock.unlockRead(1);
  });
  lock.unlockWrite(0);
  EXPECT_EQ(lock.writeDepth(), 1);
  unlockedOnce.set_value();
  asking.get_future().wait();
  EXPECT_FALSE(readerIn.load());
  lock.unlockWrite(0);
  reader.join();
  EXPECT_TRUE(readerIn.load());
  EXPECT_EQ(lock.writeDepth(), 0);
  // The read on slot 0 taken before the first write is back.
  EXPECT_EQ(lock.readers(0), 1);
}

TEST(SlotRWLock, ReadersNeverSeeAWriteHalfDone) {
  const int threads = static_cast<int>(std::max(3u, std::thread::hardware_concurrency()));
  KUtils::SlotRWLock lock;
  ASSERT_TRUE(lock.setNumSlots(threads));
  // The writers keep both halves equal; a reader that sees them differ read during a write.
  long long first = 0, second = 0;
  std::atomic<int> torn{0};
  std::vector<std::thread> workers;
  for (int slot = 0; slot < threads; ++slot) {
    workers.emplace_back([&, slot] {
      for (int i = 0; i < 4000; ++i) {
        // 4000 / 50 = 80 writes per thread, hence first == threads * 80 at the end.
        if (i % 50 == slot % 50) {
          lock.lockWrite(slot);
          ++first;
          // The writer may read its own half-done write.
          lock.lockRead(slot);
          // Between the two increments first is one ahead, so equal halves here are counted as
          // torn.
          if (first == second)
            torn.fetch_add(1);
          lock.unlockRead(slot);
          ++second;
          lock.unlockWrite(slot);
        } else {
          lock.lockRead(slot);
          if (first != second)
            torn.fetch_add(1);
          lock.unlockRead(slot);
        }
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, static_cast<long long>(threads) * 80);
}

}  // namespace
