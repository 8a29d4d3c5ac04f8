// Objects the host and plug-ins hand to each other are allocated on the host heap.
#pragma once

#include <cstddef>
#include <new>

class MaxHeapOperators {
 public:
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* pointer) noexcept;
  static void operator delete(void* pointer, const std::nothrow_t&) noexcept;
  static void* operator new[](std::size_t size);
  static void operator delete[](void* pointer) noexcept;
};
