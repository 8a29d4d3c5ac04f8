/*
 * Builds and reads the error chains: each record is allocated with its message formatted into a
 * fixed 512-byte buffer, linked in front of the chain's newest record and shared by reference
 * count between copies. Copies and assignments only move counts; release walks down from the
 * newest record, deleting records until it meets one another chain still holds. Reading walks the
 * same links: codeAt by index, toText joining each record's bracketed where and message, newest
 * first.
 */
#include "runtime/error_chain.h"

#include <cstdio>
#include <new>
#include <utility>

namespace KUtils {

namespace {

// Indexed by ImgErrorCode value; imgErrorText bounds the index against this table.
const char* const codeTexts[] = {
    "no error",      "cannot open file",       "error reading file", "error in file format",
    "cannot allocate memory", "format is not supported", "internal error",     "error writing file",
};

// The message is formatted once, straight into the record; it is never used as a format again.
void formatInto(ErrorChainNode& node, const char* format, std::va_list args) {
  node.text[0] = '\0';
  if (format)
    std::vsnprintf(node.text, sizeof node.text, format, args);
}

// Appends text, cutting what does not fit; the buffer stays NUL-terminated within size.
void appendBounded(char* buffer, std::size_t size, std::size_t& used, const char* text) {
  // used + 1 < size keeps one byte for the terminator, so with size 10 at most nine characters
  // land; callers need size above zero and used below size.
  while (*text && used + 1 < size)
    buffer[used++] = *text++;
  buffer[used] = '\0';
}

}  // namespace

const char* imgErrorText(int code) {
  if (code >= 0 && code < static_cast<int>(sizeof codeTexts / sizeof codeTexts[0]))
    return codeTexts[code];
  return "unknown error";
}

ErrorChain::ErrorChain(const ErrorChain& other) noexcept : newest(other.newest) {
  if (newest)
    ++newest->refCount;
}

ErrorChain::ErrorChain(ErrorChain&& other) noexcept : newest(std::exchange(other.newest, nullptr)) {}

ErrorChain& ErrorChain::operator=(const ErrorChain& other) noexcept {
  // Take the new reference before giving up the old one: both may share records.
  ErrorChainNode* shared = other.newest;
  if (shared)
    ++shared->refCount;
  release();
  newest = shared;
  return *this;
}

ErrorChain& ErrorChain::operator=(ErrorChain&& other) noexcept {
  if (this != &other) {
    release();
    newest = std::exchange(other.newest, nullptr);
  }
  return *this;
}

void ErrorChain::release() noexcept {
  // A loop, not recursion: a long chain must not exhaust the stack.
  ErrorChainNode* node = std::exchange(newest, nullptr);
  // Each record holds one reference on its next, so deleting a record frees that reference and the
  // walk continues; it stops at the first record still held elsewhere, as when a copy shares the
  // tail.
  while (node && --node->refCount == 0) {
    ErrorChainNode* next = node->next;
    delete node;
    node = next;
  }
}

ErrorChainNode* ErrorChain::pushRecord(const char* where, int code) {
  // When allocation fails the chain stays as it was and callers skip their message.
  ErrorChainNode* node = new (std::nothrow) ErrorChainNode;
  if (!node)
    return nullptr;
  node->where = where;
  node->text[0] = '\0';
  node->code = code;
  node->next = newest;
  node->refCount = 1;
  newest = node;
  return node;
}

ErrorChain ErrorChain::make(int code) {
  ErrorChain chain;
  // An IMG_ERROR_NONE code leaves the chain empty, which reads as no error.
  if (code != IMG_ERROR_NONE) {
    if (ErrorChainNode* node = chain.pushRecord(nullptr, code))
      std::snprintf(node->text, sizeof node->text, "%s", imgErrorText(code));
  }
  return chain;
}

ErrorChain ErrorChain::vmakef(const char* where, int code, const char* format, std::va_list args) {
  ErrorChain chain;
  if (ErrorChainNode* node = chain.pushRecord(where, code))
    formatInto(*node, format, args);
  return chain;
}

ErrorChain ErrorChain::makef(const char* where, int code, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  ErrorChain chain = vmakef(where, code, format, args);
  va_end(args);
  return chain;
}

void ErrorChain::push(const char* where, int code, const char* format, ...) {
  if (ErrorChainNode* node = pushRecord(where, code)) {
    std::va_list args;
    va_start(args, format);
    formatInto(*node, format, args);
    va_end(args);
  }
}

void ErrorChain::fromCode(int code) { pushRecord(nullptr, code); }

void ErrorChain::wrap(ErrorChain& source, const char* where, int code, const char* format, ...) {
  // Wrapping a chain onto itself skips the move and only adds the record in front.
  if (&source != this)
    *this = std::move(source);
  if (ErrorChainNode* node = pushRecord(where, code)) {
    std::va_list args;
    va_start(args, format);
    formatInto(*node, format, args);
    va_end(args);
  }
}

int ErrorChain::codeAt(int index) const {
  const ErrorChainNode* node = newest;
  for (int i = 0; node && i < index; ++i)
    node = node->next;
  // A negative index skips the loop but still answers IMG_ERROR_NONE; an index past the oldest
  // record runs off the end to null.
  return (node && index >= 0) ? node->code : IMG_ERROR_NONE;
}

void ErrorChain::toText(char* buffer, std::size_t size) const {
  if (!buffer || size == 0)
    return;
  std::size_t used = 0;
  buffer[0] = '\0';
  if (!newest) {
    appendBounded(buffer, size, used, "No error");
    return;
  }
  // Each record becomes "[where] text", or just its text when it has no where, joined by newlines
  // with none after the oldest.
  for (const ErrorChainNode* node = newest; node; node = node->next) {
    if (node->where) {
      appendBounded(buffer, size, used, "[");
      appendBounded(buffer, size, used, node->where);
      appendBounded(buffer, size, used, "] ");
    }
    appendBounded(buffer, size, used, node->text);
    if (node->next)
      appendBounded(buffer, size, used, "\n");
  }
}

}  // namespace KUtils
