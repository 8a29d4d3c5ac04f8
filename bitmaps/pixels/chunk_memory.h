// Zero-filled storage for the chunks of the pixel arrays.
#pragma once

#include <cstddef>

namespace KUtils {

// The span of memory the system can back with one large page.
constexpr std::size_t largePageBytes = std::size_t(2) << 20;

// Zero-filled bytes whose pages are all present: an array is written through once, and faulting its
// pages in one by one costs more than the writing itself. A request of at least largePageBytes starts
// on a large-page boundary and asks for large pages, which make the first touch of fresh memory many
// times cheaper. Null when memory runs out.
void* allocateZeroedChunk(std::size_t bytes);
// Asks for large pages for the whole large pages inside memory that is not yet written, as a buffer
// fresh from the allocator is; a hint only, with no effect on memory already in use.
void adviseLargePages(void* memory, std::size_t bytes);
// Releases what allocateZeroedChunk gave for the same count of bytes; null is ignored.
void freeZeroedChunk(void* chunk, std::size_t bytes);

}  // namespace KUtils
