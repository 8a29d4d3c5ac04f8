// The renderer's thread manager: it runs a multi-threaded object on several threads at once, or a procedure on one.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace KUtils {

class ProcedureThreads;
class WorkerPool;

// What the thread manager keeps for each thread of a multi-threaded run; the object reads `status` as its result.
struct ThreadData {
  int status = 0;
  int threadIndex = 0;
  int64_t userValue = 0;
};

// Work that runs on several threads at once: the manager calls `threadLoop` once on each of them.
class MultiThreaded {
 public:
  virtual ~MultiThreaded() = default;
  // `jobCount` is the thread's own counter of the jobs it claimed; `value` is handed through from the caller.
  virtual int threadLoop(ThreadData* threadData, int* jobCount, int threadIndex, int value) = 0;
  // The renderer's second slot: answers 0 and no caller here uses it.
  virtual int reserved() { return 0; }
};

// Work that runs on one thread of the manager's own.
class ThreadProcedure {
 public:
  virtual ~ThreadProcedure() = default;
  virtual void run() = 0;
  // The renderer's second slot: answers 0 and no caller here uses it.
  virtual int reserved() { return 0; }
};

class ThreadManager {
 public:
  ThreadManager();
  ThreadManager(const ThreadManager&) = delete;
  ThreadManager& operator=(const ThreadManager&) = delete;
  // Waits for every procedure still running.
  virtual ~ThreadManager();

  // Starts the procedure's `run` on a thread and returns at once; false when there is no procedure. The threads are
  // kept: an idle one takes the procedure, and a new one starts only when none is idle.
  virtual bool runProcedure(ThreadProcedure* procedure);

  // Calls the object's `threadLoop` once on each of `numThreads` threads, with the indices 0 .. numThreads - 1, and
  // returns when every call has returned. The count is cut to the processor count so that every index stays below
  // it (callers size per-thread slots by it). Answers the number of threads run, -1 without an object. The threads
  // are kept from run to run; a run that starts while another is under way (or inside one) gets threads of its own.
  virtual int runMultiThreaded(int numThreads, MultiThreaded* object, int64_t userValue, int value);

  // The processor count that bounds the thread indices.
  int numProcessors() const { return numProcessors_; }

 private:
  const int numProcessors_;
  std::mutex poolLock_;  // held by the run using the pool
  std::unique_ptr<WorkerPool> pool_;
  // Kept threads for procedures. Last, so that it goes first: a procedure still running may use the pool.
  std::unique_ptr<ProcedureThreads> procedures_;
};

}  // namespace KUtils
