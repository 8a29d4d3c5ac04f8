// Module-level calls of a library's start-up routine.
#include "win/module.h"

#include "hostsdk_control.h"

#include <atomic>

namespace {
std::atomic<int> disableThreadCalls{0};
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
  if (module == nullptr) return FALSE;
  ++disableThreadCalls;
  return TRUE;
}

namespace HostControl {
int DisableThreadLibraryCallsCalls() { return disableThreadCalls.load(); }
}  // namespace HostControl
