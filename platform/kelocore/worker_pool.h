// Threads kept for the thread manager's multi-threaded runs: starting eight threads for every run costs more than
// the short runs a build makes by the dozen.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace KUtils {

class WorkerPool {
 public:
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Stops and joins every worker.
  ~WorkerPool();

  // Calls body(i) for i = 0 .. count - 1, each on a worker of its own, and returns when every call has returned.
  // False, with nothing called, when not enough workers can be started. One caller at a time.
  bool run(int count, const std::function<void(int)>& body);

 private:
  void workerLoop(int index);

  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* body_ = nullptr;
  int count_ = 0;
  int remaining_ = 0;
  uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace KUtils
