// The renderer's log.
#include "kelocore/log.h"

#include <cstdarg>
#include <cstdio>

namespace KUtils {

namespace {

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

void KeloLog::append(std::vector<std::string>& list, const char* fmt, va_list args) {
  std::string text = format(fmt, args);
  std::lock_guard<std::mutex> guard(lock_);
  list.push_back(std::move(text));
}

void KeloLog::print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  append(lines_, fmt, args);
  va_end(args);
}

void KeloLog::printLevel(int, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  append(lines_, fmt, args);
  va_end(args);
}

void KeloLog::warning(int level, int code, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = format(fmt, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(lock_);
  warnings_.push_back(std::move(text));
  warningLevels_.emplace_back(level, code);
}

void KeloLog::printString(const char* text) {
  std::lock_guard<std::mutex> guard(lock_);
  lines_.emplace_back(text ? text : "");
}

void KeloLog::warningString(const char* text) {
  std::lock_guard<std::mutex> guard(lock_);
  warnings_.emplace_back(text ? text : "");
  warningLevels_.emplace_back(1, 0);
}

std::vector<std::string> KeloLog::lines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_;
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
  warnings_.clear();
  warningLevels_.clear();
}

}  // namespace KUtils
