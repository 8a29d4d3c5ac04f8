// The keys of an animated parameter: values at times, interpolated linearly between them.
#pragma once

#include "host/interval.h"
#include "host/paramblock_desc.h"

#include <map>

// Only numbers, colours and points animate.
inline bool IsAnimatableStorage(ParamStorage storage) {
  return storage == ParamStorage::Float || storage == ParamStorage::Int || storage == ParamStorage::Point3;
}

class AnimationTrack {
 public:
  bool Animated() const { return !keys.empty(); }
  void SetKey(TimeValue t, const ParamValue& value) { keys[t] = value; }
  void Clear() { keys.clear(); }
  const std::map<TimeValue, ParamValue>& Keys() const { return keys; }

  // The value at t and how long it holds: before the first key and after the last the value is
  // constant (to the ends of the time line); between two keys it changes, so it holds at t alone.
  ParamValue Evaluate(TimeValue t, ParamStorage storage, Interval& validity) const;

 private:
  std::map<TimeValue, ParamValue> keys;
};

// Whether new values of animatable parameters become keys (the host's animate mode; off at start).
bool IsAnimating();
