// The platform critical section, embedded by value in the object it guards, and the spin-then-block acquire.
#pragma once

#include <windows.h>

namespace KUtils {

// Owns one CRITICAL_SECTION: initialised on construction, deleted on destruction. Recursive: the owning thread may
// enter again and must leave as often as it entered.
class CriticalSection {
 public:
  // The two initialisers: `init` without a spin count, `initSpin` with the spin count of 2000.
  enum Initialiser { init, initSpin };
  static constexpr DWORD spinCount = 2000;

  explicit CriticalSection(Initialiser initialiser);
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection();

  void enter();
  bool tryEnter();
  void leave();

 private:
  CRITICAL_SECTION section_;
};

// Enters for a region expected to last a few instructions: tries without waiting, then tries again giving up the time
// slice after each miss, and only then blocks. Released with `leave`.
void spinLock(CriticalSection& section);

// Holds a critical section taken with `spinLock` for the life of a scope.
class SpinLockGuard {
 public:
  explicit SpinLockGuard(CriticalSection& section) : section_(section) { spinLock(section_); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;
  ~SpinLockGuard() { section_.leave(); }

 private:
  CriticalSection& section_;
};

}  // namespace KUtils
