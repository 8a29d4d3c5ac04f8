/*
 * Builds code point sequences from UTF-8, from bytes taken one each and from UTF-16 units, and
 * compares them with each other or with a byte string.
 */
#include "imagefile/psd_code_point_string.h"

#include <cstring>

CodePointString CodePointString::fromUtf8(const char* text) {
  CodePointString result;
  if (!text)
    return result;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned lead = *p++;
    int continuations = 0;
    uint32_t codePoint = lead;
    // The lead byte sets how many continuation bytes follow and loses its marker bits; a byte
    // below 192, whether ASCII or a stray continuation byte, becomes a code point of its own
    // value.
    if (lead >= 240) {
      codePoint = lead ^ 0xF0;
      continuations = 3;
    } else if (lead >= 224) {
      codePoint = lead ^ 0xE0;
      continuations = 2;
    } else if (lead >= 192) {
      codePoint = lead ^ 0xC0;
      continuations = 1;
    }
    // A sequence cut short by the terminator ends the text; nothing past the terminator is read.
    for (; continuations > 0; --continuations) {
      if (*p == 0)
        return result;
      // Each continuation adds its low six bits: for C3 A9, 0x03 << 6 | 0x29 = 0xE9.
      codePoint = (codePoint << 6) | (*p++ ^ 0x80u);
    }
    result.codePoints.push_back(codePoint);
  }
  return result;
}

// There is no null check here, unlike fromUtf8, so literal must be a terminated string.
CodePointString CodePointString::fromAscii(const char* literal) {
  CodePointString result;
  for (const char* p = literal; *p; ++p)
    result.codePoints.push_back(static_cast<unsigned char>(*p));
  return result;
}

CodePointString CodePointString::fromUtf16(const uint16_t* units, std::size_t count) {
  CodePointString result;
  result.codePoints.assign(units, units + count);
  return result;
}

// Comparing lengths first lets the loop index both sides without running past either.
bool CodePointString::equalsAscii(const char* literal) const {
  std::size_t length = std::strlen(literal);
  if (length != codePoints.size())
    return false;
  for (std::size_t i = 0; i < length; ++i)
    if (codePoints[i] != static_cast<unsigned char>(literal[i]))
      return false;
  return true;
}
