// Names in a PSD file (layer names, alpha channel names) and the names a caller asks for, compared code point by
// code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CodePointString {
 public:
  CodePointString() = default;

  // A caller's name in UTF-8; null gives an empty string.
  static CodePointString fromUtf8(const char* text);
  // One code point per byte.
  static CodePointString fromAscii(const char* literal);
  // One code point per UTF-16 unit: surrogates are kept as separate code points, as the file stores them.
  static CodePointString fromUtf16(const uint16_t* units, std::size_t count);

  uint32_t count() const { return uint32_t(codePoints.size()); }
  bool empty() const { return codePoints.empty(); }
  const std::vector<uint32_t>& units() const { return codePoints; }

  bool operator==(const CodePointString& other) const { return codePoints == other.codePoints; }
  bool operator!=(const CodePointString& other) const { return !(*this == other); }
  bool equalsAscii(const char* literal) const;

 private:
  std::vector<uint32_t> codePoints;
};
