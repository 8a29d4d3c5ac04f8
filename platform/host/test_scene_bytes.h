// Scene files holding values that no user could set, for tests of what loading makes of them: a test saves a scene
// with a marker value in a parameter, then replaces the marker's bytes in the file.
#pragma once

#include <host/paramblock_desc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// The bytes of a value as a parameter block writes it: a number, or a colour or point as its three floats.
template <typename T>
std::string valueBytes(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes a parameter block writes for a value of a parameter: its id, its kind, the value's bytes.
inline std::string savedParamValue(ParamID id, ParamStorage kind, const std::string& value) {
  const std::int16_t savedId = static_cast<std::int16_t>(id);
  const char savedKind = static_cast<char>(kind);
  return valueBytes(savedId) + savedKind + value;
}

inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces `from` by `to` (of the same size) where it occurs exactly once; false when it occurs any other number of
// times, so that a test never patches the wrong value.
inline bool replaceOnce(std::string& bytes, const std::string& from, const std::string& to) {
  const size_t at = bytes.find(from);
  if (at == std::string::npos || from.size() != to.size() || bytes.find(from, at + 1) != std::string::npos)
    return false;
  std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}
