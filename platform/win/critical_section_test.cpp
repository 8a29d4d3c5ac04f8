/*
 * Exercises the critical-section calls directly: re-entry by the owning thread, TryEnter refused
 * to a second thread while the section is held and granted once it is released, mutual exclusion
 * among four threads at spin counts 0 and 2000, and a loud stop when a deleted section is entered.
 * Each test keeps its section on the stack and deletes it before returning.
 */
#include "win/critical_section.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(CriticalSection, IsRecursiveForItsOwner) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  // Each successful enter, including the recursive TryEnter, needs its own leave, so two leaves
  // balance the two enters.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, TryEnterFailsWhileAnotherThreadOwnsIt) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 2000));
  EnterCriticalSection(&section);
  BOOL entered = TRUE;
  // The lambda writes `entered` by reference, and join() completes that write before the check
  // reads it.
  std::thread other([&] { entered = TryEnterCriticalSection(&section); });
  other.join();
  EXPECT_FALSE(entered);
  LeaveCriticalSection(&section);
  std::thread again([&] {
    entered = TryEnterCriticalSection(&section);
    // Only the thread that entered leaves, because ownership belongs to the entering thread.
    if (entered) LeaveCriticalSection(&section);
  });
  again.join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads) {
  for (DWORD spin : {0u, 2000u}) {
    CRITICAL_SECTION section;
    InitializeCriticalSectionAndSpinCount(&section, spin);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 10000; ++i) {
          EnterCriticalSection(&section);
          ++counter;
          LeaveCriticalSection(&section);
        }
      });
    for (std::thread& thread : threads) thread.join();
    // Four threads of 10000 increments each give 4 x 10000 = 40000, and a lost update from broken
    // exclusion would make the count lower.
    EXPECT_EQ(counter, 40000) << "spin count " << spin;
    DeleteCriticalSection(&section);
  }
}

TEST(CriticalSectionDeathTest, UseAfterDeleteStopsLoudly) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  DeleteCriticalSection(&section);
  // EXPECT_DEATH runs the statement in a child process and passes only if that process dies with
  // output matching "not initialised".
  EXPECT_DEATH(EnterCriticalSection(&section), "not initialised");
}

}  // namespace
