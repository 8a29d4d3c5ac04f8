#include "runtime/critical_section.h"

namespace KUtils {

namespace {

// Attempts that keep the thread on its processor, then attempts that yield the time slice after each miss.
constexpr int spinAttempts = 1500;
constexpr int yieldingAttempts = 1500;

}  // namespace

CriticalSection::CriticalSection(Initialiser initialiser) {
  if (initialiser == initSpin)
    InitializeCriticalSectionAndSpinCount(&section_, spinCount);
  else
    InitializeCriticalSection(&section_);
}

CriticalSection::~CriticalSection() { DeleteCriticalSection(&section_); }

void CriticalSection::enter() { EnterCriticalSection(&section_); }

bool CriticalSection::tryEnter() { return TryEnterCriticalSection(&section_) != 0; }

void CriticalSection::leave() { LeaveCriticalSection(&section_); }

void spinLock(CriticalSection& section) {
  for (int attempt = 0; attempt < spinAttempts; ++attempt) {
    if (section.tryEnter())
      return;
  }
  for (int attempt = 0; attempt < yieldingAttempts; ++attempt) {
    if (section.tryEnter())
      return;
    Sleep(0);
  }
  section.enter();
}

}  // namespace KUtils
