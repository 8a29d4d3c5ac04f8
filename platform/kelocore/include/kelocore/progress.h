// Progress of a long renderer task, with the user's abort.
#pragma once

#include <atomic>

namespace KUtils {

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

 private:
  std::atomic<long long> total_{0};
  std::atomic<long long> current_{0};
  std::atomic<bool> aborted_{false};
};

}  // namespace KUtils
