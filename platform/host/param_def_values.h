// The values of a parameter-block declaration's row as numbers, for tests that hold declarations against tables.
#pragma once

#include <hostsdk.h>

#include <vector>

// The default of a float, int, bool or colour parameter; empty for any other type.
inline std::vector<float> defaultOf(const ParamDef& def) {
  switch (def.type) {
    case TYPE_FLOAT:
    case TYPE_WORLD: return {def.defaultValue.f};
    case TYPE_INT:
    case TYPE_BOOL: return {float(def.defaultValue.i)};
    case TYPE_RGBA: return {def.defaultValue.p.x, def.defaultValue.p.y, def.defaultValue.p.z};
    default: return {};
  }
}

// Low and high of the range; empty without one.
inline std::vector<float> rangeOf(const ParamDef& def) {
  if (!def.hasRange) return {};
  if (def.type == TYPE_INT) return {float(def.rangeLow.i), float(def.rangeHigh.i)};
  return {def.rangeLow.f, def.rangeHigh.f};
}
