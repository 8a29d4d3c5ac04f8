// The renderer's log.
#include "kelocore/log.h"

#include <cstdarg>
#include <cstdio>

namespace KUtils {

namespace {

// Formats in two passes: the size comes from a copy of args, since a va_list can be walked only
// once, then the text is written into a buffer one byte longer for the terminator, which resize
// drops. An empty or failed format gives an empty string.
std::string format(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0)
    return std::string();
  std::string text(size_t(n) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), fmt, args);
  text.resize(size_t(n));
  return text;
}

}  // namespace

// Each line is indented two spaces per open group. Its verbosity goes into lineLevels_ at the same
// index, under one lock, so concurrent writers keep the two lists aligned.
void KeloLog::appendLine(int verbosity, std::string text) {
  std::lock_guard<std::mutex> guard(lock_);
  lines_.push_back(std::string(size_t(2 * groupDepth_), ' ') + text);
  lineLevels_.push_back(verbosity);
}

void KeloLog::print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  appendLine(0, format(fmt, args));
  va_end(args);
}

void KeloLog::printLevel(int verbosity, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  printLevelV(verbosity, fmt, args);
  va_end(args);
}

void KeloLog::printLevelV(int verbosity, const char* fmt, va_list args) { appendLine(verbosity, format(fmt, args)); }

void KeloLog::openGroup() {
  std::lock_guard<std::mutex> guard(lock_);
  ++groupDepth_;
}

// Stops at zero, so an extra close cannot make the indentation negative.
void KeloLog::closeGroup() {
  std::lock_guard<std::mutex> guard(lock_);
  if (groupDepth_ > 0) --groupDepth_;
}

// The text is formatted before the lock is taken; a warning keeps its (level, code) pair beside
// the text and gets no indentation.
void KeloLog::warning(int level, int code, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = format(fmt, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(lock_);
  warnings_.push_back(std::move(text));
  warningLevels_.emplace_back(level, code);
}

// The text is stored unformatted, so a '%' stays literal; null becomes an empty line.
void KeloLog::printString(const char* text) { appendLine(0, text ? text : ""); }

void KeloLog::warningString(const char* text) {
  std::lock_guard<std::mutex> guard(lock_);
  warnings_.emplace_back(text ? text : "");
  // One-string warnings always get level 1 and code 0.
  warningLevels_.emplace_back(1, 0);
}

// The getters return copies taken under the lock, so other threads can go on writing while a
// caller reads.
std::vector<std::string> KeloLog::lines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_;
}

std::vector<int> KeloLog::lineLevels() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lineLevels_;
}

std::vector<std::string> KeloLog::warnings() const {
  std::lock_guard<std::mutex> guard(lock_);
  return warnings_;
}

std::vector<std::pair<int, int>> KeloLog::warningLevels() const {
  std::lock_guard<std::mutex> guard(lock_);
  return warningLevels_;
}

void KeloLog::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  lines_.clear();
  lineLevels_.clear();
  // Clearing also resets the group depth, so the next line starts unindented.
  groupDepth_ = 0;
  warnings_.clear();
  warningLevels_.clear();
}

}  // namespace KUtils
