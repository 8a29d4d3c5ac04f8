// Per-thread state that its thread writes on hot paths gets cache lines of its own: a neighbour thread's writes to a
// shared line would take the line away from its owner at every write.
#pragma once

namespace KUtils {

constexpr int cacheLineBytes = 64;

// One thread's value alone on its cache line, for arrays of per-thread counters.
template <typename T>
struct alignas(cacheLineBytes) CacheLineSlot {
  T value{};
};

}  // namespace KUtils
