// Zero-filled storage for the chunks of the pixel arrays.
#pragma once

#include <cstddef>

namespace KUtils {

// Zero-filled bytes whose pages are all present: an array is written through once, and faulting its
// pages in one by one costs more than the writing itself. Null when memory runs out.
void* allocateZeroedChunk(std::size_t bytes);
// Releases what allocateZeroedChunk gave for the same count of bytes; null is ignored.
void freeZeroedChunk(void* chunk, std::size_t bytes);

}  // namespace KUtils
