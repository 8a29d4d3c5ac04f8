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

BOOL SetEvent(HANDLE handle) {
  std::shared_ptr<Event> event = find(handle);
  if (!event) return FALSE;
  {
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = true;
  }
  if (event->manualReset)
    event->changed.notify_all();
  else
    event->changed.notify_one();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  std::shared_ptr<Event> event = find(handle);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(event->lock);
  event->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  std::shared_ptr<Event> event = find(handle);
  if (!event) return WAIT_FAILED;
  std::unique_lock<std::mutex> guard(event->lock);
  auto isSignalled = [&] { return event->signalled; };
  if (milliseconds == INFINITE)
    event->changed.wait(guard, isSignalled);
  else if (!event->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), isSignalled))
    return WAIT_TIMEOUT;
  if (!event->manualReset) event->signalled = false;
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
  Events& all = events();
  std::lock_guard<std::mutex> guard(all.lock);
  return all.live.erase(handle) != 0 ? TRUE : FALSE;
}
