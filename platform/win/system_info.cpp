// Processor information; tests may pretend another processor count.
#include "win/system_info.h"

#include "hostsdk_control.h"

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {
// Zero means no override; SetProcessorCount stores a non-positive count as 0.
std::atomic<int> processorCountOverride{0};
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (info == nullptr) return;
  const int overridden = processorCountOverride.load();
  const unsigned hardware = std::thread::hardware_concurrency();
  // Priority: a positive override, then the hardware count, then 1 when the hardware count is
  // reported as 0.
  info->dwNumberOfProcessors = overridden > 0 ? static_cast<DWORD>(overridden) : (hardware > 0 ? hardware : 1);
  const long page = sysconf(_SC_PAGESIZE);
  // 4096 when sysconf fails or reports no size.
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
}

namespace HostControl {
void SetProcessorCount(int count) { processorCountOverride.store(count > 0 ? count : 0); }
}  // namespace HostControl
