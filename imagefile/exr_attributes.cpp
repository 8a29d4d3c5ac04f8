#include "imagefile/exr_attributes.h"

#include <ImfBoxAttribute.h>
#include <ImfFloatAttribute.h>
#include <ImfIntAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfStringAttribute.h>
#include <ImfVecAttribute.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kPlace = "<unnamed>::WriteEXRExtraAttributes";

const char* const kReservedNames[] = {
    "channels", "compression", "dataWindow", "displayWindow", "lineOrder", "pixelAspectRatio",
    "screenWindowCenter", "screenWindowWidth", "tiles", "type", "name", "version", "chunkCount",
    "maxSamplesPerPixel",
};

bool isWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isWhite(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isWhite(s.back()))
    s.remove_suffix(1);
  return s;
}

bool startsNumber(std::string_view s) { return !s.empty() && std::strchr("-+0123456789", s.front()) != nullptr; }

// std::from_chars reads in the C locale whatever the process locale is, and takes no '+'.
std::string_view withoutPlus(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
      return {};
  }
  return s;
}

// A sign followed by digits, converting whole into an int without overflow.
bool parseInt(std::string_view s, int& value) {
  if (!startsNumber(s) || s.find_first_not_of("0123456789", 1) != std::string_view::npos)
    return false;
  s = withoutPlus(s);
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// Characters of a number, converting whole into a finite float.
bool parseFloat(std::string_view s, float& value) {
  if (!startsNumber(s) || s.find_first_not_of("-+0123456789.e", 1) != std::string_view::npos)
    return false;
  s = withoutPlus(s);
  double wide = 0.0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), wide);
  if (s.empty() || result.ec != std::errc() || result.ptr != s.data() + s.size())
    return false;
  value = static_cast<float>(wide);
  return std::isfinite(value);
}

// The elements of "(a, b, ...)" followed only by white space; false when the value is no tuple.
bool splitTuple(std::string_view s, std::vector<std::string_view>& elements) {
  if (s.empty() || s.front() != '(')
    return false;
  const size_t close = s.find(')');
  if (close == std::string_view::npos || !trim(s.substr(close + 1)).empty())
    return false;
  std::string_view inner = s.substr(1, close - 1);
  if (inner.find('(') != std::string_view::npos)
    return false;
  for (;;) {
    const size_t comma = inner.find(',');
    elements.push_back(trim(inner.substr(0, comma)));
    if (comma == std::string_view::npos)
      break;
    inner.remove_prefix(comma + 1);
  }
  const size_t n = elements.size();
  return n <= 4 || n == 9 || n == 16;
}

bool addTuple(Imf::Header& header, const std::string& name, const std::vector<std::string_view>& elements) {
  const size_t n = elements.size();
  int ints[4];
  bool allInts = n <= 4;
  for (size_t i = 0; allInts && i < n; ++i)
    allInts = parseInt(elements[i], ints[i]);
  if (allInts) {
    switch (n) {
      case 1: header.insert(name, Imf::IntAttribute(ints[0])); return true;
      case 2: header.insert(name, Imf::V2iAttribute(Imath::V2i(ints[0], ints[1]))); return true;
      case 3: header.insert(name, Imf::V3iAttribute(Imath::V3i(ints[0], ints[1], ints[2]))); return true;
      default:
        header.insert(name, Imf::Box2iAttribute(Imath::Box2i(Imath::V2i(ints[0], ints[1]), Imath::V2i(ints[2], ints[3]))));
        return true;
    }
  }
  float f[16];
  for (size_t i = 0; i < n; ++i)
    if (!parseFloat(elements[i], f[i]))
      return false;
  switch (n) {
    case 1: header.insert(name, Imf::FloatAttribute(f[0])); break;
    case 2: header.insert(name, Imf::V2fAttribute(Imath::V2f(f[0], f[1]))); break;
    case 3: header.insert(name, Imf::V3fAttribute(Imath::V3f(f[0], f[1], f[2]))); break;
    case 4: header.insert(name, Imf::Box2fAttribute(Imath::Box2f(Imath::V2f(f[0], f[1]), Imath::V2f(f[2], f[3])))); break;
    case 9: header.insert(name, Imf::M33fAttribute(Imath::M33f(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]))); break;
    default:
      header.insert(name, Imf::M44fAttribute(Imath::M44f(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                                         f[10], f[11], f[12], f[13], f[14], f[15])));
      break;
  }
  return true;
}

// Value kinds in order: int, float, tuple, string (without matching surrounding quotes).
void addAttribute(Imf::Header& header, const std::string& name, std::string_view value) {
  int i = 0;
  float f = 0.0f;
  std::vector<std::string_view> elements;
  if (parseInt(value, i)) {
    header.insert(name, Imf::IntAttribute(i));
  } else if (parseFloat(value, f)) {
    header.insert(name, Imf::FloatAttribute(f));
  } else if (!(splitTuple(value, elements) && addTuple(header, name, elements))) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    header.insert(name, Imf::StringAttribute(std::string(value)));
  }
}

bool isReserved(std::string_view name) {
  for (const char* reserved : kReservedNames)
    if (name == reserved)
      return true;
  return false;
}

size_t skipWhite(std::string_view text, size_t pos) {
  while (pos < text.size() && isWhite(text[pos]))
    ++pos;
  return pos;
}

}  // namespace

KUtils::ErrorChain WriteEXRExtraAttributes(Imf::Header& header, const char* text) {
  const std::string_view all(text ? text : "");
  size_t nameStart = skipWhite(all, 0);
  size_t valueStart = 0;
  bool seenEquals = false;
  for (size_t pos = nameStart;; ++pos) {
    const bool atEnd = pos >= all.size();
    const char c = atEnd ? '\0' : all[pos];
    if (!atEnd && c == '=') {
      if (seenEquals)
        return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_UNEXPECTED_TOKEN, "Unexpected token '%c' at position %d", c,
                                         static_cast<int>(pos));
      if (trim(all.substr(nameStart, pos - nameStart)).empty())
        return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_NAME_EXPECTED, "attribute name expected at position %d",
                                         static_cast<int>(nameStart));
      seenEquals = true;
      valueStart = skipWhite(all, pos + 1);
      pos = valueStart - 1;
    } else if (atEnd || c == ';') {
      if (!seenEquals) {
        if (atEnd)
          return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_END_OF_STREAM, "Unexpected end of stream at position %d",
                                           static_cast<int>(pos));
        return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_UNEXPECTED_TOKEN, "Unexpected token '%c' at position %d", c,
                                         static_cast<int>(pos));
      }
      const std::string_view value = trim(all.substr(valueStart, pos - valueStart));
      if (value.empty())
        return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_VALUE_EXPECTED, "attribute value expected at position %d",
                                         static_cast<int>(valueStart));
      const size_t equals = all.find('=', nameStart);
      const std::string_view name = trim(all.substr(nameStart, equals - nameStart));
      if (isReserved(name))
        return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_RESERVED_NAME, "attribute name '%.*s' is reserved at position %d",
                                         static_cast<int>(name.size()), name.data(), static_cast<int>(nameStart));
      addAttribute(header, std::string(name), value);
      pos = skipWhite(all, pos);
      while (pos < all.size() && (all[pos] == ';' || isWhite(all[pos])))
        ++pos;
      if (pos >= all.size())
        return {};
      nameStart = pos;
      seenEquals = false;
      --pos;
    }
  }
}
