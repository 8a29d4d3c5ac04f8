// Critical sections on recursive pthread mutexes: the owning thread may enter again, as on Windows.
#include "win/critical_section.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A lock used before its initialisation or after its deletion would corrupt memory silently.
void requireInitialised(LPCRITICAL_SECTION section, const char* call) {
  if (section == nullptr || section->initialised != 1) {
    std::fprintf(stderr, "%s: critical section %p is not initialised\n", call, static_cast<void*>(section));
    std::abort();
  }
}

}  // namespace

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  if (section == nullptr) return FALSE;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  const int result = pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (result != 0) return FALSE;
  section->spinCount = spinCount;
  section->initialised = 1;
  return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (!InitializeCriticalSectionAndSpinCount(section, 0)) {
    std::fprintf(stderr, "InitializeCriticalSection: cannot make the lock\n");
    std::abort();
  }
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  requireInitialised(section, "EnterCriticalSection");
  // The spin count is a hint: a short spin on the try-lock before blocking.
  for (DWORD spin = 0; spin < section->spinCount; ++spin)
    if (pthread_mutex_trylock(&section->mutex) == 0) return;
  pthread_mutex_lock(&section->mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  requireInitialised(section, "TryEnterCriticalSection");
  return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  requireInitialised(section, "LeaveCriticalSection");
  if (pthread_mutex_unlock(&section->mutex) != 0) {
    std::fprintf(stderr, "LeaveCriticalSection: the calling thread does not own the lock\n");
    std::abort();
  }
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  requireInitialised(section, "DeleteCriticalSection");
  pthread_mutex_destroy(&section->mutex);
  section->initialised = 0;
}
