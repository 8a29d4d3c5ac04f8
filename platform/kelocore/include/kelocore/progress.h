// Progress of a long renderer task, with the user's abort, and the log lines the task writes as it goes.
#pragma once

#include <atomic>

namespace KUtils {

class KeloLog;

class KeloProgress {
 public:
  void setTotal(long long total) { total_ = total; }
  long long getTotal() const { return total_; }
  void setCurrent(long long value) { current_ = value; }
  long long getCurrent() const { return current_; }
  // Asks whether the user wants to stop; the answer stays until the next task.
  int checkAbort() { return aborted_.load() ? 1 : 0; }
  int isAborted() const { return aborted_.load() ? 1 : 0; }
  void setAbort(int abort) { aborted_ = abort != 0; }
  void processPending() {}
  void reset() { total_ = 0; current_ = 0; aborted_ = false; }

  // The log the task's lines go to (not owned); without one they go nowhere.
  void setLog(KeloLog* log) { log_ = log; }
  // A formatted line at a verbosity level (higher is more detailed).
  void log(int verbosity, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Bracket a group of lines (a task's statistics, say).
  void openGroup();
  void closeGroup();

 private:
  std::atomic<long long> total_{0};
  std::atomic<long long> current_{0};
  std::atomic<bool> aborted_{false};
  std::atomic<KeloLog*> log_{nullptr};
};

}  // namespace KUtils
