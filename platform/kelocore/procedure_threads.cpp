#include "procedure_threads.h"

#include <system_error>

#include "kelocore/thread_manager.h"

namespace KUtils {

ProcedureThreads::~ProcedureThreads() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined outside the lock, and again while a running procedure still starts threads of its own.
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> guard(lock_);
      threads.swap(threads_);
    }
    if (threads.empty())
      return;
    for (std::thread& thread : threads)
      thread.join();
  }
}

bool ProcedureThreads::start(ThreadProcedure* procedure) {
  std::lock_guard<std::mutex> guard(lock_);
  queue_.push_back(procedure);
  // Each queued procedure has an idle thread of its own, woken for it.
  if (static_cast<int>(queue_.size()) <= idle_) {
    wake_.notify_one();
    return true;
  }
  try {
    threads_.emplace_back([this] { threadLoop(); });
    return true;
  } catch (const std::system_error&) {
    queue_.pop_back();
    return false;
  }
}

void ProcedureThreads::threadLoop() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    while (queue_.empty() && !stopping_) {
      ++idle_;
      wake_.wait(lock);
      --idle_;
    }
    if (queue_.empty())
      return;
    ThreadProcedure* procedure = queue_.front();
    queue_.pop_front();
    lock.unlock();
    procedure->run();
    lock.lock();
  }
}

}  // namespace KUtils
