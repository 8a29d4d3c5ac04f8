/*
 * Reads an IES photometric text into an IESProfile, and answers the luminous shape's size and its
 * sample points. parseIESProfile loads the whole file, up to a size limit, and hands the text to
 * parseIESText. That function skips the header lines up to the TILT= line and skips any tilt
 * block. Through the locale-free NumberReader it then reads the header numbers, both angle tables
 * and the candela table, sets the symmetry folds and builds the lookup data. Every parse first
 * empties the profile, and a failure returns an error chain instead of throwing. getLuminousShape
 * and sampleLuminousShape read only the width, length, height, shape and units that a parse leaves
 * behind.
 */
#include "lights/ies_profile.h"

#include "lights/candela_lookup.h"
#include "lights/scene_units.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>

namespace {

// Every malformed-input failure uses this message, including an oversized file and a failed
// candela allocation; the path fills the %s.
constexpr const char* kFormatError = "Error in IES profile format \"%s\"";
// Profiles are a few hundred kilobytes; anything far larger is not one.
constexpr std::streamoff kMaxFileBytes = std::streamoff(64) << 20;
constexpr float kFeetToMeters = 0.3048f;
constexpr float kTwoPi = 6.28318531f;

// Each parse failure goes through here, so the message names the file.
KUtils::ErrorChain failure(const char* format, const char* path) {
  return KUtils::ErrorChain::create(nullptr, -1, format, path);
}

// The ASCII white space is checked by hand rather than with isspace, so the process locale cannot
// change which bytes separate words; '\r' counting as blank is what lets CRLF files read like LF
// ones.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Only the text is upper-cased, so the prefix must already be upper case: "tilt=none" matches
// "TILT=", while a lower-case prefix would never match a letter.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (upper(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithNoCase(a, b); }

// The white-space separated numbers of the photometric data, read without the process locale (parsing runs while
// render threads format numbers, so the locale is never switched).
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  // False at the end of the text or on a word that is not wholly a number.
  bool readFloat(float& value) {
    std::string_view word = nextWord();
    // from_chars takes no leading plus sign, so one is dropped first; a lone "+" then leaves an
    // empty word and fails.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return false;
    // from_chars also reads "inf" and "nan", so callers that need finite values test for them.
    // Requiring ptr to reach the word's end refuses "5x", which would otherwise read as 5.
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
  }

  // Decimal (a leading zero is not octal); a whole number written with a zero fraction counts too.
  bool readInt(int& value) {
    // Reading through readFloat lets "3.0" count as 3 and refuses "1.5"; 2147483520 is the largest
    // float below 2^31, so the cast to int cannot overflow.
    float number = 0.0f;
    if (!readFloat(number) || !std::isfinite(number) || number != std::floor(number) ||
        std::fabs(number) > 2147483520.0f) {
      return false;
    }
    value = int(number);
    return true;
  }

  // Counts the blanks still ahead as well as the digits; the parser's size checks rely on each
  // value needing at least one of these bytes.
  std::size_t bytesLeft() const { return text_.size(); }

 private:
  // Answers an empty word at the end of the text; the text is consumed only to the end of the
  // word, so the blank after it is skipped by the next call.
  std::string_view nextWord() {
    std::size_t start = 0;
    while (start < text_.size() && isBlank(text_[start])) ++start;
    std::size_t end = start;
    while (end < text_.size() && !isBlank(text_[end])) ++end;
    const std::string_view word = text_.substr(start, end - start);
    text_.remove_prefix(end);
    return word;
  }

  std::string_view text_;
};

int signOf(float value) { return (value > 0.0f) - (value < 0.0f); }

// The order of the tests matters: the second accepts any mix of zero and positive sizes that are
// not all zero, so (2, 1, 0) gives 1 before a later test is reached. (-1, 0, 0) gives 2 and (-1,
// 0, -1) gives 3, while a pattern no test matches, such as (-0.5, -0.5, 0), falls to 0, a point.
int classifyShape(float width, float length, float height) {
  const int w = signOf(width), l = signOf(length), h = signOf(height);
  if (w == 0 && l == 0 && h == 0) return 0;
  if (w >= 0 && l >= 0 && h >= 0) return 1;
  if (w < 0 && l == 0 && h == 0) return 2;
  if (w < 0 && l == 0 && h < 0) return 3;
  if (w < 0 && l == 0 && h > 0) return 4;
  if (w == 0 && l > 0 && h < 0) return 5;
  if (w > 0 && l == 0 && h < 0) return 6;
  if (w < 0 && l > 0 && h >= 0) return 7;
  if (w > 0 && l < 0 && h >= 0) return 8;
  if (w < 0 && l > 0 && h < 0) return 9;
  if (w > 0 && l < 0 && h < 0) return 10;
  return 0;
}

// The folds depend only on the type and on the first and last horizontal angles, so both angles
// must be set before the call. For type 1, e.g. 0 90 180 gives mirror1 only, 90 180 270 gives
// mirror2 with a 90 degree offset, and 0 180 360 gives no fold. Types 2 and 3 get mirror1 only for
// angles from 0 up to at most 90.
void setFolds(IESProfile& profile) {
  const float first = profile.firstHorizontal, last = profile.lastHorizontal;
  profile.mirror1 = profile.mirror2 = false;
  profile.horizontalOffset = 0.0f;
  if (profile.type == 1) {
    if (last < 90.001f) {
      profile.mirror1 = profile.mirror2 = true;
    } else if (last < 180.001f) {
      profile.mirror1 = true;
    } else if (std::fabs(last - 270.0f) < 1e-6f && std::fabs(first - 90.0f) < 0.001f) {
      profile.mirror2 = true;
      profile.horizontalOffset = 90.0f;
    }
  } else if (profile.type == 2 || profile.type == 3) {
    profile.mirror1 = std::fabs(first) < 1e-5f && last - 90.0001f <= 0.0f;
  }
}

// Reads an angle table of count entries: every entry a finite number, none below the one before.
bool readAngles(NumberReader& numbers, std::vector<float>& angles) {
  // Fills the vector's existing size, so the caller sizes it to the count first; equal neighbours
  // pass, e.g. 0 0.
  for (std::size_t k = 0; k < angles.size(); ++k) {
    if (!numbers.readFloat(angles[k]) || !std::isfinite(angles[k])) return false;
    if (k > 0 && angles[k] < angles[k - 1]) return false;
  }
  return true;
}

// The tilt block of TILT=INCLUDE: the lamp geometry, a count, then that many angles and as many factors, which
// may wrap over any number of lines.
bool skipTiltBlock(NumberReader& numbers) {
  int geometry = 0, pairs = 0;
  if (!numbers.readInt(geometry) || !numbers.readInt(pairs) || pairs < 0) return false;
  // Each value needs at least one byte, so a count larger than the bytes left cannot be met and is
  // refused before the loop; the values themselves are read and dropped.
  if (std::size_t(pairs) > numbers.bytesLeft()) return false;
  for (int k = 0; k < 2 * pairs; ++k) {
    float value = 0.0f;
    if (!numbers.readFloat(value)) return false;
  }
  return true;
}

}  // namespace

// Assigning a fresh profile puts every field back to its default: type 2, units 2, and the vectors
// emptied.
void IESProfile::release() { *this = IESProfile(); }

KUtils::ErrorChain loadIESProfile(IESProfile& profile, const char* path) { return parseIESProfile(profile, path); }

KUtils::ErrorChain parseIESProfile(IESProfile& profile, const char* path) {
  // The profile is emptied first, so every failure below, even for a missing path, leaves no
  // earlier table behind.
  profile.release();
  if (path == nullptr || *path == '\0') return KUtils::ErrorChain::create(nullptr, -1, "No IES profile specified");
  std::ifstream file(path, std::ios::binary);
  if (!file) return failure("Cannot open IES profile \"%s\"", path);
  file.seekg(0, std::ios::end);
  // tellg answers -1 when the position cannot be read, and the size < 0 test turns that into the
  // format error.
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kMaxFileBytes) return failure(kFormatError, path);
  file.seekg(0, std::ios::beg);
  std::string text(std::size_t(size), '\0');
  if (!file.read(text.data(), size)) return failure("Cannot open IES profile \"%s\"", path);
  return parseIESText(profile, text, path);
}

KUtils::ErrorChain parseIESText(IESProfile& profile, const std::string& text, const char* path) {
  profile.release();
  // The photometric data follow the first line that begins with the tilt keyword, in any letter case.
  std::string_view rest(text);
  std::string_view tiltLine;
  bool found = false;
  // Lines before the tilt line, such as the version and keyword lines, are skipped unread; rest
  // then starts just past the tilt line, so the numbers begin on the next line.
  while (!rest.empty() && !found) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (startsWithNoCase(line, "TILT=")) {
      // Keeps the tail after the five keyword characters; a trailing '\r' is later skipped as a
      // blank.
      tiltLine = line.substr(5);
      found = true;
    }
  }
  if (!found) return failure("File \"%s\" does not contain photometric data", path);

  NumberReader numbers(rest);
  // Takes the first word after "TILT=", past any leading blanks, so "TILT= NONE" and "tilt=none"
  // read alike.
  std::size_t wordStart = 0;
  while (wordStart < tiltLine.size() && isBlank(tiltLine[wordStart])) ++wordStart;
  std::size_t wordEnd = wordStart;
  while (wordEnd < tiltLine.size() && !isBlank(tiltLine[wordEnd])) ++wordEnd;
  const std::string_view word = tiltLine.substr(wordStart, wordEnd - wordStart);
  // Any other word names a tilt file, which is not read.
  if (equalsNoCase(word, "INCLUDE") && !skipTiltBlock(numbers)) return failure(kFormatError, path);

  // The ten header numbers come in file order: lamp count, lumens per lamp, candela multiplier,
  // vertical and horizontal counts, photometric type, units type, then width, length and height.
  int lamps = 0, unitsType = 0;
  float lumensPerLamp = 0.0f, multiplier = 0.0f;
  if (!numbers.readInt(lamps) || !numbers.readFloat(lumensPerLamp) || !numbers.readFloat(multiplier) ||
      !numbers.readInt(profile.verticalCount) || !numbers.readInt(profile.horizontalCount) ||
      !numbers.readInt(profile.type) || !numbers.readInt(unitsType) || !numbers.readFloat(profile.width) ||
      !numbers.readFloat(profile.length) || !numbers.readFloat(profile.height)) {
    return failure(kFormatError, path);
  }
  // A negative length with zero width and height is moved into width, so it is classified as a
  // disc of that diameter; e.g. (0, -0.5, 0) becomes (-0.5, 0, 0), which is shape 2.
  if (profile.width == 0.0f && profile.height == 0.0f && profile.length < 0.0f) {
    profile.width = profile.length;
    profile.length = 0.0f;
  }
  // With -1 lumens per lamp for absolute photometry the total stays negative, e.g. 2 lamps give
  // -2.
  profile.totalLumens = float(lamps) * lumensPerLamp;
  // Only 1 means feet; every other units value is taken as metres.
  profile.units = unitsType == 1 ? 1 : 2;
  profile.shape = classifyShape(profile.width, profile.length, profile.height);

  // Only the ballast factor enters the candela scale below; the other two values are read so the
  // reader moves past them.
  float ballast = 0.0f, ballastLampFactor = 0.0f, inputWatts = 0.0f;
  if (!numbers.readFloat(ballast) || !numbers.readFloat(ballastLampFactor) || !numbers.readFloat(inputWatts)) {
    return failure(kFormatError, path);
  }

  // Counts come from the file: each table entry takes at least two bytes, so a table the rest of the file cannot
  // hold is refused before anything is allocated.
  if (profile.verticalCount < 1 || profile.horizontalCount < 1) return failure(kFormatError, path);
  const std::size_t vertical = std::size_t(profile.verticalCount);
  const std::size_t horizontal = std::size_t(profile.horizontalCount);
  const std::size_t entries = vertical * horizontal;  // both below 2^31: no overflow in 64 bits
  // Each value needs a digit and a separator, except the last, which may end the text. E.g. a 1 x
  // 1 table needs 3 values: the 5 bytes "0 0 1" pass, since 3 is not above 5 / 2 + 1 = 3, while
  // the 3 bytes "0 0" give a limit of 2 and are refused.
  if (vertical + horizontal + entries > numbers.bytesLeft() / 2 + 1) return failure(kFormatError, path);

  try {
    profile.verticalAngles.assign(vertical, 0.0f);
  } catch (const std::bad_alloc&) {
    return KUtils::ErrorChain::create(nullptr, -1, "Could not allocate memory for %i vertical angles for IES profile \"%s\"",
                                      profile.verticalCount, path);
  }
  if (!readAngles(numbers, profile.verticalAngles)) return failure(kFormatError, path);
  try {
    profile.horizontalAngles.assign(horizontal, 0.0f);
  } catch (const std::bad_alloc&) {
    return KUtils::ErrorChain::create(nullptr, -1,
                                      "Could not allocate memory for %i horizontal angles for IES profile \"%s\"",
                                      profile.horizontalCount, path);
  }
  if (!readAngles(numbers, profile.horizontalAngles)) return failure(kFormatError, path);
  // Both vectors hold at least one entry after the count check, so front and back are defined.
  profile.firstHorizontal = profile.horizontalAngles.front();
  profile.lastHorizontal = profile.horizontalAngles.back();
  setFolds(profile);

  // The table joins the record only when it is whole, so a failed read leaves no table.
  std::vector<float> candela;
  try {
    candela.resize(entries);
  } catch (const std::bad_alloc&) {
    return failure(kFormatError, path);
  }
  // E.g. a multiplier of 2 and a ballast factor of 0.5 leave the file's values unchanged.
  const float scale = multiplier * ballast;
  for (float& value : candela) {
    if (!numbers.readFloat(value) || !std::isfinite(value)) return failure(kFormatError, path);
    value *= scale;
    // Checked again after scaling, because a finite value times the scale can overflow to
    // infinity.
    if (!std::isfinite(value)) return failure(kFormatError, path);
  }
  profile.candela = std::move(candela);
  // Runs only once the candela table and both angle tables are in place. After a failure above,
  // the counts and angle tables may already be filled, so hasTable, not the counts, tells whether
  // a parse succeeded.
  prepareCandelaLookup(profile);
  return {};
}

float getTotalLumens(const IESProfile& profile) { return profile.totalLumens; }

KUtils::Vector getLuminousShape(const IESProfile& profile, int& shape) {
  shape = profile.shape;
  KUtils::Vector size(profile.width, profile.length, profile.height);
  // E.g. a width of 2 feet answers 0.6096 m; the shape number passes through unchanged.
  return profile.units == 1 ? size * kFeetToMeters : size;
}

// Points are centred on the origin. Negative sizes mark round axes, so radii are taken as -w / 2
// or -h / 2 to come out positive. The disc, sphere, ellipse and ellipsoid take their angle from v
// through phi; the cylinders take their angle from u and their position along the axis from v.
KUtils::Vector sampleLuminousShape(const IESProfile& profile, float u, float v, float metersPerUnit) {
  const float w = profile.width, l = profile.length, h = profile.height;
  const float phi = kTwoPi * v;
  KUtils::Vector point;
  switch (profile.shape) {
    case 1:
      // A rectangle in the z = 0 plane: u = 1, v = 1 gives the corner (w / 2, l / 2).
      point = KUtils::Vector((u - 0.5f) * w, (v - 0.5f) * l, 0.0f);
      break;
    case 2: {
      // The square root spreads samples evenly over the disc's area instead of crowding the
      // centre; u = 0 gives the centre.
      const float r = std::sqrt(u);
      point = KUtils::Vector(r * std::cos(phi) * (-w / 2), r * std::sin(phi) * (-w / 2), 0.0f);
      break;
    }
    case 3: {
      // t picks the height uniformly in [-1, 1] and s is the ring's radius at that height, which
      // spreads points evenly over the sphere's surface; fmax keeps rounding from taking the
      // square root of a negative number.
      const float t = 2.0f * u - 1.0f, s = std::sqrt(std::fmax(0.0f, 1.0f - t * t));
      point = KUtils::Vector(s * std::cos(phi), s * std::sin(phi), t) * (-w / 2);
      break;
    }
    case 4: {
      const float a = kTwoPi * u;
      // A cylinder around z with radius -w / 2, spanning h along z.
      point = KUtils::Vector(std::cos(a) * (-w / 2), std::sin(a) * (-w / 2), (v - 0.5f) * h);
      break;
    }
    case 5: {
      const float a = kTwoPi * u;
      // A cylinder along y, spanning the length l, with radius -h / 2.
      point = KUtils::Vector(std::cos(a) * (-h / 2), (v - 0.5f) * l, std::sin(a) * (-h / 2));
      break;
    }
    case 6: {
      const float a = kTwoPi * u;
      // A cylinder along x, spanning the width w, with radius -h / 2.
      point = KUtils::Vector((v - 0.5f) * w, std::cos(a) * (-h / 2), std::sin(a) * (-h / 2));
      break;
    }
    case 7:
    case 8: {
      const float r = std::sqrt(u);
      // The signs make both semi-axes positive: shape 7 has a negative width and a positive
      // length, shape 8 the reverse.
      const float sx = profile.shape == 7 ? -w / 2 : w / 2, sy = profile.shape == 7 ? l / 2 : -l / 2;
      point = KUtils::Vector(r * std::cos(phi) * sx, r * std::sin(phi) * sy, 0.0f);
      break;
    }
    case 9:
    case 10: {
      const float t = 2.0f * u - 1.0f, s = std::sqrt(std::fmax(0.0f, 1.0f - t * t));
      // Like the sphere, with semi-axes taken from the width and length, and -h / 2 along z.
      const float sx = profile.shape == 9 ? -w / 2 : w / 2, sy = profile.shape == 9 ? l / 2 : -l / 2;
      point = KUtils::Vector(s * std::cos(phi) * sx, s * std::sin(phi) * sy, t * (-h / 2));
      break;
    }
    default:
      // Shape 0, and any number not listed, stays a point at the origin.
      break;
  }
  // Feet become metres first, then each coordinate becomes scene units; the header promises the
  // centre when metersPerUnit is not positive.
  if (profile.units == 1) point *= kFeetToMeters;
  return KUtils::Vector(metresInSceneUnits(point.x, metersPerUnit), metresInSceneUnits(point.y, metersPerUnit),
                        metresInSceneUnits(point.z, metersPerUnit));
}
