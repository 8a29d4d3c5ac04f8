/*
 * Keeps worker threads alive between runs. run grows the pool to the count, publishes the body,
 * count and a new generation under the lock, wakes every worker and waits on done_ until
 * remaining_ reaches zero. Workers sleep on wake_ until the generation changes or the destructor
 * sets stopping_.
 */
#include "worker_pool.h"

#include <system_error>

namespace KUtils {

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock so a worker between testing its predicate and waiting cannot miss the
    // notify.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

bool WorkerPool::run(int count, const std::function<void(int)>& body) {
  if (count <= 0)
    return true;
  while (static_cast<int>(workers_.size()) < count) {
    const int index = static_cast<int>(workers_.size());
    try {
      workers_.emplace_back([this, index] { workerLoop(index); });
    } catch (const std::system_error&) {
      // Workers already started stay in the pool for later runs.
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    body_ = &body;
    count_ = count;
    remaining_ = count;
    ++generation_;
  }
  wake_.notify_all();
  std::unique_lock<std::mutex> lock(lock_);
  done_.wait(lock, [this] { return remaining_ == 0; });
  body_ = nullptr;
  return true;
}

void WorkerPool::workerLoop(int index) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    // seen starts at 0 and run increments generation_ before waking, so a worker started for this
    // run still takes it.
    wake_.wait(lock, [this, seen] { return stopping_ || generation_ != seen; });
    if (stopping_)
      return;
    seen = generation_;
    // A run waits for all its workers before the next begins, so a worker below the count never misses its run.
    if (index >= count_)
      continue;
    // body_ stays valid here: run keeps the caller's body alive until remaining_ reaches zero.
    const std::function<void(int)>& body = *body_;
    lock.unlock();
    body(index);
    lock.lock();
    if (--remaining_ == 0)
      done_.notify_one();
  }
}

}  // namespace KUtils
