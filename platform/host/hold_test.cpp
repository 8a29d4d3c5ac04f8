#include "host/hold.h"

#include <gtest/gtest.h>

#include <string>

#include "hostsdk_control.h"

namespace {

// A change that writes its letter into a log when undone.
struct Logged : RestoreObj {
  Logged(std::string& log, char letter) : log(log), letter(letter) {}
  void Restore(int) override { log += letter; }
  void Redo() override {}
  std::string& log;
  char letter;
};

TEST(Hold, NestedHoldsUndoWhatTheyKept) {
  std::string log;
  Hold hold;
  hold.Put(new Logged(log, 'x'));  // no hold open: dropped
  hold.Begin();
  hold.Put(new Logged(log, 'a'));
  hold.Begin();
  hold.Put(new Logged(log, 'b'));
  hold.Put(new Logged(log, 'c'));
  hold.Cancel();
  EXPECT_EQ(log, "cb") << "the inner hold, latest first";
  EXPECT_TRUE(hold.Holding());
  hold.Begin();
  hold.Put(new Logged(log, 'd'));
  hold.Accept("inner");
  hold.Cancel();
  EXPECT_EQ(log, "cbda") << "an accepted inner hold's changes went to the outer one";
  EXPECT_FALSE(hold.Holding());
  hold.Cancel();
  EXPECT_EQ(log, "cbda");

  const size_t steps = HostControl::UndoSteps().size();
  hold.Begin();
  hold.Begin();
  hold.Accept("inner");
  EXPECT_EQ(HostControl::UndoSteps().size(), steps) << "only the outermost makes an undo step";
  hold.Accept("outer");
  EXPECT_EQ(HostControl::UndoSteps().back(), "outer");
}

// A suspended hold keeps nothing until it is resumed, however deeply suspended; it stays open meanwhile.
TEST(Hold, ASuspendedHoldKeepsNothing) {
  std::string log;
  Hold hold;
  hold.Begin();
  hold.Suspend();
  hold.Suspend();
  EXPECT_FALSE(hold.Holding());
  hold.Put(new Logged(log, 'a'));
  hold.Resume();
  hold.Put(new Logged(log, 'b'));
  hold.Resume();
  EXPECT_TRUE(hold.Holding());
  hold.Put(new Logged(log, 'c'));
  hold.Resume();  // not suspended: nothing to resume
  hold.Cancel();
  EXPECT_EQ(log, "c");
}

}  // namespace
