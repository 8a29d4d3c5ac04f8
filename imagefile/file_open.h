// The file functions every reader uses: open with retry, existence test, the open error.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "runtime/error_chain.h"

// Opens a file, retrying while the open fails with EINVAL (a file still held by another writer):
// up to openRetryAttempts tries with a pause between them. Null on failure.
std::FILE* openFileWithRetry(const char* path, const char* mode);

// True when the path names something the system can report attributes for.
bool fileExists(const char* path);

// The chain every reader returns when its file cannot be opened (code 1), with errno and the system's
// last error read at the moment of the call.
KUtils::ErrorChain makeOpenError();

constexpr int openRetryAttempts = 10;

// The pause in milliseconds after a failed try, from a tick count: 304 to 5000 ms.
constexpr uint32_t openRetryPauseMilliseconds(uint32_t tickCount) {
  return (5000000u - (tickCount % 1000u) * 4700u) / 1000u;
}

// Waits between tries; tests install their own so that they never wait. Null restores the real pause.
using OpenRetryPause = void (*)(uint32_t milliseconds);
void setOpenRetryPause(OpenRetryPause pause);
void pauseBeforeOpenRetry();

// The retry loop around any open operation that reports its failure in errno (fopen, TIFFOpen): no
// pause after the last try.
template <class Open>
auto openWithRetry(Open open) -> decltype(open()) {
  for (int attempt = 1;; ++attempt) {
    errno = 0;
    if (auto handle = open())
      return handle;
    if (errno != EINVAL || attempt == openRetryAttempts)
      return nullptr;
    pauseBeforeOpenRetry();
  }
}
