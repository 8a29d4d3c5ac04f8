// A progress line on a terminal while a long task runs: a thread of its own polls the renderer's progress and
// rewrites the line when the percentage changes.
#pragma once

#include <kelocore/progress.h>

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

class ProgressLine {
 public:
  ProgressLine(const KUtils::KeloProgress& progress, std::ostream& out, std::string label);
  // Stops polling and ends the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void poll();
  void show(long long current, long long total);

  const KUtils::KeloProgress& progress_;
  std::ostream& out_;
  const std::string label_;
  int shownPercent_ = -1;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};
