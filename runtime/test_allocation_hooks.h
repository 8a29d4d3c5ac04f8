// The process's allocation functions for a test program: they count allocations while asked and refuse those of at
// least a given size, as a machine out of memory would. Include in exactly one source file of the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testAllocation {

inline std::atomic<bool> counting{false};
inline std::atomic<int> count{0};
// Non-zero: allocations of this many bytes or more fail.
inline std::atomic<std::size_t> refusedBytes{0};

inline void* allocate(std::size_t n) {
  if (counting)
    ++count;
  const std::size_t refused = refusedBytes.load();
  void* p = refused != 0 && n >= refused ? nullptr : std::malloc(n ? n : 1);
  if (!p)
    throw std::bad_alloc();
  return p;
}

// Kept out of line: inlined into a delete expression, a free() of memory from operator new looks mismatched.
[[gnu::noinline]] inline void release(void* p) { std::free(p); }

}  // namespace testAllocation

void* operator new(std::size_t n) { return testAllocation::allocate(n); }
void* operator new[](std::size_t n) { return testAllocation::allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return testAllocation::allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { testAllocation::release(p); }
void operator delete[](void* p) noexcept { testAllocation::release(p); }
void operator delete(void* p, std::size_t) noexcept { testAllocation::release(p); }
void operator delete[](void* p, std::size_t) noexcept { testAllocation::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testAllocation::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testAllocation::release(p); }
