/*
 * Tests Table growth: capacity is 0 until the first append, then rises in whole steps of 100, so
 * 101 items need 200; clear empties it and frees the capacity but keeps the step.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

TEST(Table, GrowsToTheNextMultipleOfTheStepAboveTheCount) {
  KUtils::Table<int, 100> table;
  EXPECT_EQ(table.capacity(), 0);
  const struct { int appended, capacity; } cases[] = {{1, 100}, {100, 100}, {101, 200}, {200, 200}, {201, 300}};
  int appended = 0;
  for (const auto& c : cases) {
    while (appended < c.appended)
      table.append(appended++);
    EXPECT_EQ(table.capacity(), c.capacity) << c.appended;
  }
  for (int i = 0; i < table.count(); ++i)
    EXPECT_EQ(table[i], i);
  table.clear();
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.capacity(), 0);
  EXPECT_EQ(table.growStep(), 100);
}
