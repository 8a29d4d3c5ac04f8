// The thread manager on real threads: one thread per index of a multi-threaded run, one per procedure, both kept.
#include "kelocore/thread_manager.h"

#include <functional>
#include <system_error>
#include <vector>

#include "procedure_threads.h"
#include "worker_pool.h"

namespace KUtils {

namespace {

int processorCount() {
  const unsigned int count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int>(count);
}

}  // namespace

ThreadManager::ThreadManager()
    : numProcessors_(processorCount()),
      pool_(std::make_unique<WorkerPool>()),
      procedures_(std::make_unique<ProcedureThreads>()) {}

ThreadManager::~ThreadManager() = default;

bool ThreadManager::runProcedure(ThreadProcedure* procedure) {
  if (!procedure)
    return false;
  if (procedures_->start(procedure))
    return true;
  // No thread to be had: the procedure still runs, here.
  procedure->run();
  return true;
}

int ThreadManager::runMultiThreaded(int numThreads, MultiThreaded* object, int64_t userValue, int value) {
  if (!object)
    return -1;
  const int count = numThreads < 0 ? 0 : (numThreads > numProcessors_ ? numProcessors_ : numThreads);
  std::vector<ThreadData> records(static_cast<size_t>(count));
  std::vector<int> jobCounts(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    records[i].threadIndex = i;
    records[i].userValue = userValue;
  }
  const std::function<void(int)> body = [&records, &jobCounts, object, value](int i) {
    object->threadLoop(&records[i], &jobCounts[i], i, value);
  };
  {
    std::unique_lock<std::mutex> poolUse(poolLock_, std::try_to_lock);
    if (poolUse.owns_lock() && pool_->run(count, body))
      return count;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    try {
      threads.emplace_back(body, i);
    } catch (const std::system_error&) {
      // No thread to be had: this index still runs once, on the calling thread.
      body(i);
    }
  }
  for (std::thread& thread : threads)
    thread.join();
  return count;
}

}  // namespace KUtils
