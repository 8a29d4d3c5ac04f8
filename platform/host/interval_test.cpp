/*
 * Tests of Interval: the empty form with both ends at one sentinel value and equal to NEVER,
 * FOREVER containing every time including both infinities, and ends that count as inside.
 * Intersection is checked through both &= and & over a case table, with an empty operand giving
 * NEVER either way round.
 */
#include "host/interval.h"

#include <gtest/gtest.h>

namespace {

TEST(Interval, EmptyAndInfiniteForms) {
  const Interval empty;
  EXPECT_EQ(empty.Start(), TimeValue(0x80000000));
  EXPECT_EQ(empty.End(), TimeValue(0x80000000));
  EXPECT_TRUE(empty.Empty());
  EXPECT_FALSE(empty.InInterval(0));
  // Not even the lowest time lies inside the empty interval.
  EXPECT_FALSE(empty.InInterval(TIME_NegInfinity));
  EXPECT_EQ(NEVER, empty);

  const Interval forever = FOREVER;
  EXPECT_TRUE(forever.IsInfinite());
  EXPECT_FALSE(forever.Empty());
  for (TimeValue t : {TIME_NegInfinity, -1, 0, 4800, TIME_PosInfinity}) EXPECT_TRUE(forever.InInterval(t)) << t;

  Interval set(0, 10);
  set.SetEmpty();
  EXPECT_TRUE(set.Empty());
}

TEST(Interval, ContainsItsEnds) {
  const Interval range(-5, 10);
  EXPECT_TRUE(range.InInterval(-5));
  EXPECT_TRUE(range.InInterval(10));
  EXPECT_FALSE(range.InInterval(11));
  EXPECT_FALSE(range.InInterval(-6));
  // A sub-interval counts only when both its ends lie inside: 0..11 fails by one tick at its end.
  EXPECT_TRUE(range.InInterval(Interval(0, 10)));
  EXPECT_FALSE(range.InInterval(Interval(0, 11)));
  EXPECT_FALSE(range.InInterval(NEVER));
}

TEST(Interval, Intersection) {
  struct Case {
    Interval a, b, expected;
  };
  // Ends are inclusive, so 0..10 and 10..20 meet in the single tick 10..10, while 0..10 and 11..20
  // give NEVER.
  const Case cases[] = {
      {FOREVER, Interval(0, 10), Interval(0, 10)},
      {Interval(0, 10), Interval(5, 20), Interval(5, 10)},
      {Interval(0, 10), Interval(10, 20), Interval(10, 10)},
      {Interval(0, 10), Interval(11, 20), NEVER},
      {NEVER, FOREVER, NEVER},
      {FOREVER, NEVER, NEVER},
      {FOREVER, FOREVER, FOREVER},
  };
  for (const Case& c : cases) {
    Interval result = c.a;
    result &= c.b;
    EXPECT_EQ(result, c.expected) << c.a.Start() << ".." << c.a.End() << " & " << c.b.Start() << ".." << c.b.End();
    // Each case is checked through the compound and the binary operator alike.
    EXPECT_EQ(c.a & c.b, c.expected);
  }
  // An emptied interval stays empty whatever it meets later.
  Interval validity = FOREVER;
  validity &= NEVER;
  validity &= FOREVER;
  EXPECT_TRUE(validity.Empty());
}

}  // namespace
