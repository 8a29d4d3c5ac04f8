// Zero-filled storage for the chunks of the pixel arrays and other large scratch arrays.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace KUtils {

// The span of memory the system backs with one large page; the arrays size their regions in it.
constexpr std::size_t largePageBytes = std::size_t(2) << 20;

// Zero-filled bytes; each page becomes present when it is first written, so a reader pays for no page
// before it has the data for it. A request of at least the system's large page is rounded up to whole
// large pages and asks for them: on these machines the first touch of fresh memory costs several times
// less in large pages than in small ones, whether the process has been busy or idle. Null when memory
// runs out.
void* allocateZeroedChunk(std::size_t bytes);
// Releases what allocateZeroedChunk gave; null is ignored.
void freeZeroedChunk(void* chunk);

struct ZeroedChunkDeleter {
  void operator()(void* chunk) const { freeZeroedChunk(chunk); }
};

// An array of count trivial elements, all bytes zero, in one chunk; throws std::bad_alloc when memory runs out.
template <typename T>
std::unique_ptr<T[], ZeroedChunkDeleter> makeZeroedArray(std::size_t count) {
  void* chunk = allocateZeroedChunk(sizeof(T) * count);
  if (!chunk && count > 0)
    throw std::bad_alloc();
  return std::unique_ptr<T[], ZeroedChunkDeleter>(static_cast<T*>(chunk));
}

}  // namespace KUtils
