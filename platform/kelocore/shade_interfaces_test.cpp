/*
 * Checks the interface list of PluginBase: the newest interface answering an id is found, a
 * removed entry is no longer found and removing it again fails, and destroying the list releases
 * only the entry added as owned.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

namespace KUtils {
namespace {

// Answers only the id it was built with and adds one to the shared counter on each release.
struct CountedInterface : PluginInterface {
  CountedInterface(int answered, int& releases) : id(answered), released(releases) {}
  int supportsInterface(int asked) const override { return asked == id; }
  void releaseInterface() override { ++released; }
  int id;
  int& released;
};

TEST(PluginBase, FindsTheNewestInterfaceOfAnIdAndReleasesOnlyWhatItOwns) {
  int releases = 0;
  CountedInterface first(1, releases), second(1, releases), other(2, releases), owned(3, releases);
  {
    PluginBase list;
    EXPECT_EQ(list.findInterface(1), nullptr);
    ASSERT_EQ(list.addInterface(&first, false), 1);
    ASSERT_EQ(list.addInterface(&other, false), 1);
    ASSERT_EQ(list.addInterface(&second, false), 1);
    ASSERT_EQ(list.addInterface(&owned, true), 1);
    EXPECT_EQ(list.findInterface(1), &second) << "the list is searched from its newest entry";
    EXPECT_EQ(list.findInterface(2), &other);
    EXPECT_EQ(list.removeInterface(&second), 1);
    EXPECT_EQ(list.removeInterface(&second), 0) << "no longer in the list";
    EXPECT_EQ(list.findInterface(1), &first);
    EXPECT_EQ(list.findInterface(4), nullptr);
  }
  EXPECT_EQ(releases, 1) << "only the owned interface is released with the list";
}

}  // namespace
}  // namespace KUtils
