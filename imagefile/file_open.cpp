#include "imagefile/file_open.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void sleepMilliseconds(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::atomic<OpenRetryPause> retryPause{sleepMilliseconds};

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick counter.
uint32_t tickCount() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

void setOpenRetryPause(OpenRetryPause pause) { retryPause.store(pause ? pause : sleepMilliseconds); }

void pauseBeforeOpenRetry() { retryPause.load()(openRetryPauseMilliseconds(tickCount())); }

std::FILE* openFileWithRetry(const char* path, const char* mode) {
  return openWithRetry([path, mode] { return std::fopen(path, mode); });
}

bool fileExists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

KUtils::ErrorChain makeOpenError() {
  // This platform keeps one error number: it serves as both the runtime's and the system's.
  const int runtimeError = errno;
  const int systemError = errno;
  return KUtils::ErrorChain::makef("makeOpenError", KUtils::IMG_ERROR_OPEN, "Failed to open file: %i (%i)",
                                   runtimeError, systemError);
}
