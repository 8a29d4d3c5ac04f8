/*
 * Tests the event calls through a one-handle message wait. It covers how auto-reset and
 * manual-reset events are consumed, failure on closed or foreign handles, pulses that reset the
 * event and release waiters, and the argument combinations the message wait refuses. The helper
 * `wait` passes a single handle with the input wake mask, which on this platform never causes a
 * wakeup.
 */
#include "win/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

DWORD wait(HANDLE event, DWORD milliseconds) {
  // `&event` serves as a one-element handle array.
  return MsgWaitForMultipleObjects(1, &event, FALSE, milliseconds, QS_ALLINPUT);
}

TEST(Events, ASignalledEventReleasesOneWaitOrAllByItsKind) {
  HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(wait(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(wait(automatic, 0), WAIT_TIMEOUT) << "consumed by the wait";
  HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(wait(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(wait(manual, 0), WAIT_OBJECT_0) << "stays signalled";
  EXPECT_TRUE(CloseHandle(automatic));
  EXPECT_TRUE(CloseHandle(manual));
}

TEST(Events, ClosedOrForeignHandlesFail) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  EXPECT_FALSE(PulseEvent(event));
  EXPECT_EQ(wait(event, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(event));
  int other = 0;
  // A local int's address was never returned by CreateEventA, so the lookup fails just as it does
  // for a closed handle.
  EXPECT_EQ(wait(&other, 0), WAIT_FAILED);
}

TEST(Events, APulseReleasesTheWaitersOfItsMomentAndLeavesTheEventReset) {
  for (BOOL manualReset : {TRUE, FALSE}) {
    // The event starts signalled so the first pulse can show that it resets even with no waiter.
    HANDLE event = CreateEventA(nullptr, manualReset, TRUE, nullptr);
    // Without a waiter a pulse only resets.
    EXPECT_TRUE(PulseEvent(event));
    EXPECT_EQ(wait(event, 0), WAIT_TIMEOUT);
    // WAIT_FAILED marks "not yet returned": an INFINITE wait on a live event returns only
    // WAIT_OBJECT_0, so the loop ends only once the waiter has been released.
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter([&] { result = wait(event, INFINITE); });
    // Pulse until the waiter has gone: a pulse before it waits is lost, as it would be on the real platform.
    while (result == WAIT_FAILED) {
      PulseEvent(event);
      Sleep(1);
    }
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // For both kinds the pulse leaves the event reset, so a zero-length wait afterwards times out.
    EXPECT_EQ(wait(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
  }
}

TEST(Events, MessageWaitTimesOutAndRefusesWhatItCannotWaitFor) {
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  // A live, unsignalled manual-reset event with a 1 ms limit times out.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, 1, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_FAILED) << "never ends";
  // Two handles are refused even though both are live.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 1, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, TRUE, 1, QS_ALLINPUT), WAIT_FAILED) << "wait all";
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

}  // namespace
