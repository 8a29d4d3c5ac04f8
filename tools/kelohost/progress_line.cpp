/*
 * A thread started in the constructor shows the progress every 100 ms until the destructor sets
 * stop_ under the lock, wakes the thread and joins it. After that the final count is shown once
 * and the line is ended.
 */
#include "tools/kelohost/progress_line.h"

#include <chrono>

ProgressLine::ProgressLine(const KUtils::KeloProgress& progress, std::ostream& out, std::string label)
    : progress_(progress), out_(out), label_(std::move(label)), thread_([this] { poll(); }) {}

ProgressLine::~ProgressLine() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // After the join, only this thread calls show, so the final state is always printed.
  show(progress_.getCurrent(), progress_.getTotal());
  out_ << '\n' << std::flush;
}

void ProgressLine::poll() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!wake_.wait_for(guard, std::chrono::milliseconds(100), [this] { return stop_; }))
    show(progress_.getCurrent(), progress_.getTotal());
}

void ProgressLine::show(long long current, long long total) {
  // Nothing to show before the task has set its size.
  const int percent = total > 0 ? int(100 * current / total) : -1;
  if (percent == shownPercent_)
    return;
  shownPercent_ = percent;
  out_ << '\r' << label_ << ": " << percent << "% (" << current << " of " << total << " tiles)" << std::flush;
}
