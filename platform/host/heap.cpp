// The host heap: the process heap, with a non-throwing form for callers that check for null.
#include "host/heap.h"

void* MaxHeapOperators::operator new(std::size_t size) { return ::operator new(size); }
void* MaxHeapOperators::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void MaxHeapOperators::operator delete(void* pointer) noexcept { ::operator delete(pointer); }
void MaxHeapOperators::operator delete(void* pointer, const std::nothrow_t&) noexcept { ::operator delete(pointer); }
void* MaxHeapOperators::operator new[](std::size_t size) { return ::operator new[](size); }
void MaxHeapOperators::operator delete[](void* pointer) noexcept { ::operator delete[](pointer); }
