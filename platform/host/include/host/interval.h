// Validity of a value along the host's time line: a closed range of ticks.
#pragma once

#include "host/host_types.h"

class Interval {
 public:
  // The empty interval: both ends at the most negative time.
  constexpr Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
  constexpr Interval(TimeValue s, TimeValue e) : start(s), end(e) {}

  void Set(TimeValue s, TimeValue e) { start = s; end = e; }
  void SetEmpty() { start = end = TIME_NegInfinity; }
  void SetInstant(TimeValue t) { start = end = t; }
  TimeValue Start() const { return start; }
  TimeValue End() const { return end; }

  bool Empty() const { return (start == TIME_NegInfinity && end == TIME_NegInfinity) || start > end; }
  bool IsInfinite() const { return start == TIME_NegInfinity && end == TIME_PosInfinity; }
  // True when t lies in the interval; never for the empty one.
  bool InInterval(TimeValue t) const { return !Empty() && start <= t && t <= end; }
  bool InInterval(const Interval& other) const {
    return !other.Empty() && InInterval(other.start) && InInterval(other.end);
  }

  // Intersection; empty when the two do not overlap.
  Interval& operator&=(const Interval& other) {
    if (Empty() || other.Empty()) {
      SetEmpty();
      return *this;
    }
    start = start > other.start ? start : other.start;
    end = end < other.end ? end : other.end;
    if (start > end) SetEmpty();
    return *this;
  }
  Interval operator&(const Interval& other) const {
    Interval result(*this);
    result &= other;
    return result;
  }
  bool operator==(const Interval& other) const {
    return (Empty() && other.Empty()) || (start == other.start && end == other.end);
  }
  bool operator!=(const Interval& other) const { return !(*this == other); }

 private:
  TimeValue start;
  TimeValue end;
};

#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)
