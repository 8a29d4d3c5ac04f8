/*
 * Runs each test with both initialisers. spinLock must be recursive and balanced, must wait out a
 * holder that keeps the section, and must keep increments from many threads exact.
 */
#include "runtime/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Whether another thread could enter the section right now (it leaves again at once).
bool freeForOtherThreads(KUtils::CriticalSection& section) {
  // Probes from another thread, because tryEnter on the owning thread would succeed through
  // recursion.
  bool entered = false;
  std::thread other([&] {
    entered = section.tryEnter();
    if (entered)
      section.leave();
  });
  other.join();
  return entered;
}

class CriticalSectionKinds : public testing::TestWithParam<KUtils::CriticalSection::Initialiser> {};

TEST_P(CriticalSectionKinds, NestedSpinLockEntersAgainAndMustBeLeftAsOften) {
  KUtils::CriticalSection section(GetParam());
  KUtils::spinLock(section);
  KUtils::spinLock(section);
  // Two entries need two leaves: after one leave the section still belongs to this thread.
  EXPECT_FALSE(freeForOtherThreads(section));
  section.leave();
  EXPECT_FALSE(freeForOtherThreads(section));
  section.leave();
  EXPECT_TRUE(freeForOtherThreads(section));
}

TEST_P(CriticalSectionKinds, SpinLockWaitsOutAHolderLongerThanItsAttempts) {
  KUtils::CriticalSection section(GetParam());
  std::atomic<bool> held{false};
  bool released = false;
  std::thread holder([&] {
    section.enter();
    // Set only once the holder owns the section, so the spinLock below really meets a taken
    // section.
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Written before leave, so seeing it true proves spinLock returned only after the holder left.
    released = true;
    section.leave();
  });
  while (!held)
    std::this_thread::yield();
  KUtils::spinLock(section);
  EXPECT_TRUE(released);
  section.leave();
  holder.join();
}

TEST_P(CriticalSectionKinds, SpinLockExcludesOtherThreads) {
  KUtils::CriticalSection section(GetParam());
  // At least two threads, so there is contention even on a single processor.
  const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  constexpr int increments = 20000;
  long long total = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < increments; ++i) {
        KUtils::SpinLockGuard guard(section);
        ++total;
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(total, static_cast<long long>(threads) * increments);
}

INSTANTIATE_TEST_SUITE_P(BothInitialisers, CriticalSectionKinds,
                         testing::Values(KUtils::CriticalSection::init, KUtils::CriticalSection::initSpin));

}  // namespace
