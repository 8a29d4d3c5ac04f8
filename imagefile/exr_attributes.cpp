#include "imagefile/exr_attributes.h"

#include <ImfBoxAttribute.h>
#include <ImfFloatAttribute.h>
#include <ImfIntAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfStringAttribute.h>
#include <ImfVecAttribute.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kPlace = "<unnamed>::WriteEXRExtraAttributes";

bool isWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isWhite(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isWhite(s.back()))
    s.remove_suffix(1);
  return s;
}

bool startsNumber(std::string_view s) { return !s.empty() && std::strchr("-+0123456789", s.front()) != nullptr; }

bool isSign(char c) { return c == '-' || c == '+'; }

// A sign or digit followed only by digits, as the runtime library's atoi reads it: a lone sign is 0. A
// number too large for an int is none (atoi's result would be undefined), so it is read as a float.
bool parseInt(std::string_view s, int& value) {
  if (!startsNumber(s) || s.find_first_not_of("0123456789", 1) != std::string_view::npos)
    return false;
  if (s.size() == 1 && isSign(s.front())) {
    value = 0;
    return true;
  }
  if (s.front() == '+')
    s.remove_prefix(1);
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// Whether a number beyond double's range is huge rather than tiny: its first significant digit stands
// at or left of the units place once the exponent is applied. `number` has no sign.
bool beyondRangeIsHuge(std::string_view number) {
  const size_t e = number.find('e');
  const std::string_view mantissa = number.substr(0, e);
  const long long point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const long long first = static_cast<long long>(mantissa.find_first_of("123456789"));
  long long place = first < point ? point - first - 1 : point - first;
  if (e != std::string_view::npos) {
    std::string_view exponent = number.substr(e + 1);
    const bool negative = exponent.front() == '-';
    if (isSign(exponent.front()))
      exponent.remove_prefix(1);
    long long magnitude = 0;
    for (const char digit : exponent)
      magnitude = std::min(magnitude * 10 + (digit - '0'), 1LL << 40);
    place += negative ? -magnitude : magnitude;
  }
  return place >= 0;
}

// The runtime library's atof, with the point as decimal mark whatever the process locale: the longest
// start of the text that forms a number (0 when none does), infinity when it is too large and zero when
// too small for a double.
double readDecimal(std::string_view s) {
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && isSign(s.front()))
    s.remove_prefix(1);
  if (s.empty() || isSign(s.front()))
    return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (error == std::errc::invalid_argument)
    return 0.0;
  if (error == std::errc::result_out_of_range)
    value = beyondRangeIsHuge(std::string_view(s.data(), static_cast<size_t>(end - s.data()))) ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

// A sign or digit followed only by digits, signs, points and "e", as atof reads it ("1e" is 1, "5-3" is
// 5, "+-5" is 0).
bool parseFloat(std::string_view s, float& value) {
  if (!startsNumber(s) || s.find_first_not_of("-+0123456789.e", 1) != std::string_view::npos)
    return false;
  value = static_cast<float>(readDecimal(s));
  return true;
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

// The tuple's attribute, or null when an element is not a number.
std::unique_ptr<Imf::Attribute> makeTuple(const std::vector<std::string_view>& elements) {
  const size_t n = elements.size();
  int ints[4];
  bool allInts = n <= 4;
  for (size_t i = 0; allInts && i < n; ++i)
    allInts = parseInt(elements[i], ints[i]);
  if (allInts) {
    switch (n) {
      case 1: return std::make_unique<Imf::IntAttribute>(ints[0]);
      case 2: return std::make_unique<Imf::V2iAttribute>(Imath::V2i(ints[0], ints[1]));
      case 3: return std::make_unique<Imf::V3iAttribute>(Imath::V3i(ints[0], ints[1], ints[2]));
      default:
        return std::make_unique<Imf::Box2iAttribute>(Imath::Box2i(Imath::V2i(ints[0], ints[1]), Imath::V2i(ints[2], ints[3])));
    }
  }
  float f[16];
  for (size_t i = 0; i < n; ++i)
    if (!parseFloat(elements[i], f[i]))
      return nullptr;
  switch (n) {
    case 1: return std::make_unique<Imf::FloatAttribute>(f[0]);
    case 2: return std::make_unique<Imf::V2fAttribute>(Imath::V2f(f[0], f[1]));
    case 3: return std::make_unique<Imf::V3fAttribute>(Imath::V3f(f[0], f[1], f[2]));
    case 4: return std::make_unique<Imf::Box2fAttribute>(Imath::Box2f(Imath::V2f(f[0], f[1]), Imath::V2f(f[2], f[3])));
    case 9: return std::make_unique<Imf::M33fAttribute>(Imath::M33f(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]));
    default:
      return std::make_unique<Imf::M44fAttribute>(Imath::M44f(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                                              f[10], f[11], f[12], f[13], f[14], f[15]));
  }
}

// Value kinds in order: int, float, tuple, string (without matching surrounding quotes).
std::unique_ptr<Imf::Attribute> makeAttribute(std::string_view value) {
  int i = 0;
  float f = 0.0f;
  std::vector<std::string_view> elements;
  if (parseInt(value, i))
    return std::make_unique<Imf::IntAttribute>(i);
  if (parseFloat(value, f))
    return std::make_unique<Imf::FloatAttribute>(f);
  if (splitTuple(value, elements))
    if (std::unique_ptr<Imf::Attribute> tuple = makeTuple(elements))
      return tuple;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::make_unique<Imf::StringAttribute>(std::string(value));
}

// Names whose value OpenEXR writes as the header holds it, although the file's layout depends on it: the
// data window must be the rows the writer hands over (a larger one makes OpenEXR read outside the row
// buffer, another leaves rows missing), and the tiling is the writer's to say (OpenEXR's own header check
// calls a file with ours invalid). The part's type, its chunk count and its name are written only in their own
// types: OpenEXR puts its own type in place of a string, and readers take a chunk count that is wrong for what
// it is and count for themselves; in another type the file fails their strict header check. The format version
// is written only as the int 1, the value OpenEXR writes itself: readers refuse any other.
// The other names of OpenEXR's header (channels, compression, line order, the display and screen windows,
// the pixel aspect ratio) are in every header: a value of another type makes OpenEXR throw, and one of
// their own type is checked by OpenEXR when it opens the file.
bool isString(const Imf::Attribute& a) {
  return std::strcmp(a.typeName(), Imf::StringAttribute::staticTypeName()) == 0;
}
bool isInt(const Imf::Attribute& a) { return std::strcmp(a.typeName(), Imf::IntAttribute::staticTypeName()) == 0; }
bool isFormatVersion(const Imf::Attribute& a) {
  return isInt(a) && static_cast<const Imf::IntAttribute&>(a).value() == 1;
}

struct ReservedName {
  const char* name;
  bool (*allowed)(const Imf::Attribute&);  // the one form the name may be given in, or null
};

const ReservedName kReservedNames[] = {
    {"dataWindow", nullptr}, {"type", isString}, {"tiles", nullptr},
    {"chunkCount", isInt},   {"version", isFormatVersion}, {"name", isString},
};

bool isRefused(std::string_view name, const Imf::Attribute& attribute) {
  for (const ReservedName& reserved : kReservedNames)
    if (name == reserved.name)
      return !reserved.allowed || !reserved.allowed(attribute);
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
      const std::unique_ptr<Imf::Attribute> attribute = makeAttribute(value);
      if (isRefused(name, *attribute))
        return KUtils::ErrorChain::makef(kPlace, EXR_ATTRIBUTE_RESERVED_NAME, "attribute name '%.*s' is reserved at position %d",
                                         static_cast<int>(name.size()), name.data(), static_cast<int>(nameStart));
      header.insert(std::string(name), *attribute);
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
