// The image library's error value: a shared, reference-counted chain of error records, newest first.
#pragma once

#include <cstdarg>
#include <cstddef>

#if defined(__GNUC__)
#define KELO_PRINTF_LIKE(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define KELO_PRINTF_LIKE(format_index, first_arg)
#endif

namespace KUtils {

enum ImgErrorCode : int {
  IMG_ERROR_NONE = 0,
  IMG_ERROR_OPEN = 1,
  IMG_ERROR_READ = 2,
  IMG_ERROR_FORMAT = 3,
  IMG_ERROR_MEMORY = 4,
  IMG_ERROR_UNSUPPORTED = 5,
  IMG_ERROR_INTERNAL = 6,
  IMG_ERROR_WRITE = 7,
};

// The fixed text of a code; "unknown error" for codes outside the table.
const char* imgErrorText(int code);

struct ErrorChainNode {
  const char* where;  // not owned: callers pass texts that live as long as the program
  char text[512];
  int code;
  ErrorChainNode* next;  // holds one reference
  int refCount;
};

class ErrorChain {
 public:
  static constexpr std::size_t maxTextLength = 511;

  ErrorChain() noexcept = default;
  ErrorChain(const ErrorChain& other) noexcept;
  ErrorChain(ErrorChain&& other) noexcept;
  ErrorChain& operator=(const ErrorChain& other) noexcept;
  ErrorChain& operator=(ErrorChain&& other) noexcept;
  ~ErrorChain() { release(); }

  void release() noexcept;

  static ErrorChain make(int code);
  static ErrorChain makef(const char* where, int code, const char* format, ...) KELO_PRINTF_LIKE(3, 4);
  // The same as makef under the second name some callers use: one function, two names.
  static constexpr ErrorChain (*create)(const char* where, int code, const char* format, ...)
      KELO_PRINTF_LIKE(3, 4) = &makef;
  static ErrorChain vmakef(const char* where, int code, const char* format, std::va_list args)
      KELO_PRINTF_LIKE(3, 0);

  void push(const char* where, int code, const char* format, ...) KELO_PRINTF_LIKE(4, 5);
  void fromCode(int code);
  // Moves source into this chain (source becomes empty) and puts a new record in front.
  void wrap(ErrorChain& source, const char* where, int code, const char* format, ...) KELO_PRINTF_LIKE(5, 6);

  bool isError() const { return newest != nullptr; }
  int codeAt(int index) const;
  int code() const { return codeAt(0); }
  const char* codeText() const { return imgErrorText(code()); }
  void toText(char* buffer, std::size_t size) const;

 private:
  // Puts a new record in front; it takes over the chain's reference on its former newest record.
  // Returns the record (to receive its message), or null when it cannot be allocated.
  ErrorChainNode* pushRecord(const char* where, int code);

  ErrorChainNode* newest = nullptr;
};

}  // namespace KUtils
