// Threads kept for the thread manager's procedures: a tree build hands sub-trees to procedures by the dozen, and
// starting (and joining) a thread for each one serialised the builders behind the thread manager.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace KUtils {

class ThreadProcedure;

class ProcedureThreads {
 public:
  ProcedureThreads() = default;
  ProcedureThreads(const ProcedureThreads&) = delete;
  ProcedureThreads& operator=(const ProcedureThreads&) = delete;
  // Runs every procedure handed over (also those handed over meanwhile), then joins every thread.
  ~ProcedureThreads();

  // Runs the procedure on an idle kept thread, or on a new one when none is idle: a procedure may wait for
  // another, so none waits for a thread. False when no thread is idle and none can be started.
  bool start(ThreadProcedure* procedure);

 private:
  void threadLoop();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<ThreadProcedure*> queue_;  // handed over, not yet taken by a thread
  int idle_ = 0;                        // threads waiting for a procedure
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace KUtils
