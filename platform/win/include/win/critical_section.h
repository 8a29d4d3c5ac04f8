// Critical sections: recursive locks on the threads of one process, over pthread mutexes.
#pragma once

#include "win/types.h"

#include <pthread.h>

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
  DWORD spinCount;
  int initialised;  // set by the initialisers, cleared by DeleteCriticalSection
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
