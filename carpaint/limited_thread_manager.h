// A thread manager that runs at most a given number of threads, as a machine with fewer processors would; tests and
// benchmarks measure the flake maps on every thread count with it.
#pragma once

#include <kelocore.h>

#include <algorithm>
#include <cstdint>

namespace KUtils {

class LimitedThreadManager : public ThreadManager {
 public:
  explicit LimitedThreadManager(int limit) : limit_(limit) {}
  int runMultiThreaded(int numThreads, MultiThreaded* object, int64_t userValue, int value) override {
    return ThreadManager::runMultiThreaded(std::min(numThreads, limit_), object, userValue, value);
  }

 private:
  const int limit_;
};

}  // namespace KUtils
