#include "platform/host/animation_track.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace {

ParamValue number(float f) {
  ParamValue v;
  v.f = f;
  return v;
}

ParamValue whole(int i) {
  ParamValue v;
  v.i = i;
  return v;
}

ParamValue point(float x, float y, float z) {
  ParamValue v;
  v.p = Point3(x, y, z);
  return v;
}

// Between two finite keys a value is finite and lies between them, however far apart the keys are, in value or in
// time, at every tick; values that lay between their keys keep the values they always had, to the bit.
TEST(AnimationTrack, AValueBetweenFiniteKeysLiesBetweenThem) {
  const struct {
    const char* name;
    TimeValue t0;
    ParamValue v0;
    TimeValue t1;
    ParamValue v1;
    TimeValue t;
    ParamStorage storage;
    ParamValue expected;
  } cases[] = {
      {"short form", 0, number(0.2f), 100, number(0.6f), 25, ParamStorage::Float,
       number(0.2f + (0.6f - 0.2f) * 0.25f)},
      {"lowest to highest, midway", -100, number(-FLT_MAX), 100, number(FLT_MAX), 0, ParamStorage::Float,
       number(0.0f)},
      {"lowest to highest, three quarters", -300, number(-FLT_MAX), 100, number(FLT_MAX), 0, ParamStorage::Float,
       number(FLT_MAX / 2)},
      {"highest to lowest", -100, number(FLT_MAX), 300, number(-FLT_MAX), 0, ParamStorage::Float,
       number(FLT_MAX / 2)},
      {"keys far apart in time", -2000000000, number(0.0f), 2000000000, number(1.0f), 0, ParamStorage::Float,
       number(0.5f)},
      {"colour", -100, point(-FLT_MAX, FLT_MAX, 0.5f), 100, point(FLT_MAX, -FLT_MAX, 1.5f), 0, ParamStorage::Point3,
       point(0.0f, 0.0f, 0.5f + (1.5f - 0.5f) * 0.5f)},
      {"ints", -100, whole(INT_MIN), 100, whole(INT_MAX), 50, ParamStorage::Int, whole(1073741823)},
      // The last ticks before a key more than 2^25 ticks away, where the fraction of the way rounds to 1 as a float.
      {"a tick before a key far away", 0, number(1e9f), 40000000, number(1e-9f), 39999999, ParamStorage::Float,
       number(25.0f)},
      {"from the earliest tick", TIME_NegInfinity, number(1000.0f), 1, number(1e-6f), 0, ParamStorage::Float,
       number(1.46566128e-6f)},
      {"from the earliest tick, to a shutter", TIME_NegInfinity, number(1000.0f), 1, number(0.001f), 0,
       ParamStorage::Float, number(0.00100046571f)},
      {"a tick before a key just above 0", 0, number(-1.0f), 40000000, number(3 * 0x1p-25f), 39999999,
       ParamStorage::Float, number(6.44069615e-8f)},
      {"a tick before a key far away, short form", 0, number(0.0f), 40000000, number(1.0f), 39999999,
       ParamStorage::Float, number(1.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnimationTrack track;
    track.SetKey(c.t0, c.v0);
    track.SetKey(c.t1, c.v1);
    Interval holds;
    const ParamValue v = track.Evaluate(c.t, c.storage, holds);
    EXPECT_EQ(holds, Interval(c.t, c.t));
    switch (c.storage) {
      case ParamStorage::Float:
        EXPECT_EQ(v.f, c.expected.f);
        break;
      case ParamStorage::Int:
        EXPECT_EQ(v.i, c.expected.i);
        break;
      default:
        EXPECT_EQ(v.p, c.expected.p);
    }
  }
}

}  // namespace
