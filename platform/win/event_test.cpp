#include "win/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Events, AutoResetReleasesOneWait) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  std::thread setter([&] {
    Sleep(5);
    SetEvent(event);
  });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "consumed by the wait";
  EXPECT_TRUE(CloseHandle(event));
}

TEST(Events, ManualResetStaysSignalled) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(Events, ClosedOrForeignHandlesFail) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  EXPECT_FALSE(SetEvent(event));
  EXPECT_FALSE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(event));
  int other = 0;
  EXPECT_EQ(WaitForSingleObject(&other, 0), WAIT_FAILED);
}

TEST(Events, APulseReleasesTheWaitersOfItsMomentAndLeavesTheEventReset) {
  for (BOOL manualReset : {TRUE, FALSE}) {
    HANDLE event = CreateEventA(nullptr, manualReset, TRUE, nullptr);
    // Without a waiter a pulse only resets.
    EXPECT_TRUE(PulseEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter([&] { result = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT); });
    // Pulse until the waiter has gone: a pulse before it waits is lost, as it would be on the real platform.
    while (result == WAIT_FAILED) {
      PulseEvent(event);
      Sleep(1);
    }
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
  }
}

TEST(Events, MessageWaitTimesOutAndRefusesWhatItCannotWaitFor) {
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, 1, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 1, QS_ALLINPUT), WAIT_FAILED);
  SetEvent(events[0]);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

}  // namespace
