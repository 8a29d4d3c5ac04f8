// The renderer's log: formatted lines and warnings, written from any thread.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace KUtils {

class KeloLog {
 public:
  // A formatted information line.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A formatted line at a verbosity level (higher is more detailed).
  void printLevel(int verbosity, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void printLevelV(int verbosity, const char* format, va_list args);
  // Brackets a group of lines: the lines inside are indented by two spaces per open group.
  void openGroup();
  void closeGroup();
  // A warning with its level and code ahead of the format.
  void warning(int level, int code, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // A line taken as it stands, no format: an information line, and a warning (level 1, code 0).
  void printString(const char* text);
  void warningString(const char* text);

  // What was written, one entry per call, for the tools that show it.
  std::vector<std::string> lines() const;
  // The verbosity given with each line, in the order of lines() (0 for lines written without one).
  std::vector<int> lineLevels() const;
  std::vector<std::string> warnings() const;
  // The level and code given with each warning, in the order of warnings().
  std::vector<std::pair<int, int>> warningLevels() const;
  void clear();

 private:
  void appendLine(int verbosity, std::string text);

  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<int> lineLevels_;
  int groupDepth_ = 0;
  std::vector<std::string> warnings_;
  std::vector<std::pair<int, int>> warningLevels_;
};

}  // namespace KUtils
