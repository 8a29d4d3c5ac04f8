/*
 * Asks Windows for the processor count once, on the first call, and keeps the clamped result.
 */
#include "runtime/processors.h"

#include <windows.h>

namespace KUtils {

namespace {

int systemProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const DWORD count = info.dwNumberOfProcessors;
  // A report of 0 gives 1; anything above INT_MAX gives INT_MAX.
  return count < 1 ? 1 : (count > 0x7fffffff ? 0x7fffffff : static_cast<int>(count));
}

}  // namespace

int getNumProcessors() {
  static const int count = systemProcessorCount();
  return count;
}

}  // namespace KUtils
