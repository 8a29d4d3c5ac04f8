// Sleep and events on a mutex and a condition variable.
#include "win/sync.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Event {
  std::mutex lock;
  std::condition_variable changed;
  bool manualReset;
  bool signalled;
  // A pulse releases the threads waiting when it comes: they see the generation move on. An auto-reset event's
  // pulse releases one of them, the one that takes the single release.
  int waiters = 0;
  unsigned long long pulses = 0;
  int pulseReleases = 0;
};

// Handles are checked against the live events, so a stale or foreign handle fails cleanly.
struct Events {
  std::mutex lock;
  std::map<HANDLE, std::shared_ptr<Event>> live;
};

Events& events() {
  static Events instance;
  return instance;
}

std::shared_ptr<Event> find(HANDLE handle) {
  Events& all = events();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = all.live.find(handle);
  return it == all.live.end() ? nullptr : it->second;
}

// Waits until the event is signalled or pulsed, or the time is up.
DWORD waitForEvent(HANDLE handle, DWORD milliseconds) {
  std::shared_ptr<Event> event = find(handle);
  if (!event) return WAIT_FAILED;
  std::unique_lock<std::mutex> guard(event->lock);
  const unsigned long long pulsesBefore = event->pulses;
  auto released = [&] { return event->signalled || (event->pulses != pulsesBefore && event->pulseReleases > 0); };
  ++event->waiters;
  bool woken = true;
  if (milliseconds == INFINITE)
    event->changed.wait(guard, released);
  else
    woken = event->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), released);
  --event->waiters;
  if (!woken) return WAIT_TIMEOUT;
  if (event->signalled) {
    if (!event->manualReset) event->signalled = false;
  } else {
    --event->pulseReleases;
  }
  return WAIT_OBJECT_0;
}

}  // namespace

// A zero-length sleep gives up the rest of the time slice, as the spin-then-block lock relies on.
void Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HANDLE CreateEventA(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR) {
  auto event = std::make_shared<Event>();
  event->manualReset = manualReset != FALSE;
  event->signalled = initialState != FALSE;
  Events& all = events();
  std::lock_guard<std::mutex> guard(all.lock);
  HANDLE handle = event.get();
  all.live.emplace(handle, std::move(event));
  return handle;
}

BOOL PulseEvent(HANDLE handle) {
  std::shared_ptr<Event> event = find(handle);
  if (!event) return FALSE;
  {
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = false;
    if (event->waiters == 0) return TRUE;
    ++event->pulses;
    event->pulseReleases = event->manualReset ? event->waiters : 1;
  }
  event->changed.notify_all();
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD) {
  if (count == 0) {
    if (milliseconds == INFINITE) return WAIT_FAILED;  // nothing could ever end the wait
    Sleep(milliseconds);
    return WAIT_TIMEOUT;
  }
  if (count > 1 || waitAll || !handles) return WAIT_FAILED;
  return waitForEvent(handles[0], milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  Events& all = events();
  std::lock_guard<std::mutex> guard(all.lock);
  return all.live.erase(handle) != 0 ? TRUE : FALSE;
}
