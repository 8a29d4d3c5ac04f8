/*
 * Tests the irradiance-map registry through the core: handles come from registration, maps exist
 * only once the prepass begins, prepass rates span every owner's map, a prepass-only owner loses
 * its map when the prepass ends, and clear deletes the rest. RecordingOwner appends each
 * callback's name to a string, so a test can compare the whole call order at once.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

#include <string>

namespace KUtils {
namespace {

// Makes default maps at the given rates and writes down what the renderer asks of it.
struct RecordingOwner : IrradianceMapOwner {
  // prepassOnly returns onlyForPrepass as it stands; a nonzero value makes the registry delete
  // this owner's map in endPrepass.
  explicit RecordingOwner(int rate, int onlyForPrepass = 0) : rate(rate), onlyForPrepass(onlyForPrepass) {}
  IrradianceMap* newIrradianceMap() override {
    calls += "new ";
    IrradianceMap* map = newDefaultIrradianceMap();
    IrradianceMapSettings settings;
    // Min and max rate are both set to rate; the test expects the registry to report -2 to 1 for
    // owners of rates -2, 1 and 0.
    settings.setInt(IrradianceMapSettings::minRateWord, rate);
    settings.setInt(IrradianceMapSettings::maxRateWord, rate);
    map->init(1, settings, 1);
    return map;
  }
  void deleteIrradianceMap(IrradianceMap* map) override {
    calls += "delete ";
    deleteDefaultIrradianceMap(map);
  }
  void prepassBegin(IrradianceMap*) override { calls += "begin "; }
  void prepassEnd(IrradianceMap*) override { calls += "end "; }
  // The map is finished in place and the slot keeps pointing at it, so the registry keeps the same
  // map for the final pass.
  void finalPassBegin(IrradianceMap** location) override {
    calls += "final ";
    (*location)->finishPrepass(0x7fff);
  }
  int prepassOnly() override { return onlyForPrepass; }
  int rate;
  int onlyForPrepass;
  std::string calls;
};

TEST(IrradianceMapRegistry, HandlesAnswerTheirOwnersMapsThroughTheRender) {
  KeloCore core;
  KeloContext rc;
  // a and b differ in rate so the folding of rates shows; forPrepass sits between them at rate 0
  // and asks to lose its map.
  RecordingOwner a(-2), b(1), forPrepass(0, 1);
  EXPECT_EQ(core.registerIrradianceMapOwner(nullptr), -1);
  const int ha = core.registerIrradianceMapOwner(&a);
  const int hb = core.registerIrradianceMapOwner(&b);
  const int hp = core.registerIrradianceMapOwner(&forPrepass);
  // Handles are indices in registration order, and the null owner took none, so a gets 0 and b
  // gets 1.
  EXPECT_EQ(ha, 0);
  EXPECT_EQ(hb, 1);
  // Before beginPrepass, real owners' handles answer null just as out-of-range ones do.
  for (int handle : {-1, ha, hb, hp, 3, 1000})
    EXPECT_EQ(core.getIrradianceMap(rc, handle), nullptr) << handle;  // no map before the prepass

  IrradianceMapRegistry& maps = core.irradianceMaps();
  maps.beginPrepass();
  EXPECT_NE(core.getIrradianceMap(rc, ha), nullptr);
  EXPECT_NE(core.getIrradianceMap(rc, ha), core.getIrradianceMap(rc, hb));
  int lo = 0, hi = 0;
  // Over three maps the bounds are min(-2, 1, 0) = -2 and max = 1.
  ASSERT_TRUE(maps.prepassRates(lo, hi));
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 1);
  maps.endPrepass();
  EXPECT_NE(core.getIrradianceMap(rc, hb), nullptr);
  // forPrepass's map was deleted in endPrepass, so its handle answers null although it is in
  // range.
  EXPECT_EQ(core.getIrradianceMap(rc, hp), nullptr);
  EXPECT_EQ(core.getIrradianceMap(rc, -1), nullptr);
  EXPECT_EQ(core.getIrradianceMap(rc, 3), nullptr);

  maps.clear();
  EXPECT_EQ(maps.ownerCount(), 0);
  EXPECT_EQ(core.getIrradianceMap(rc, ha), nullptr);
  // Both owners saw the same calls in the same order, but forPrepass's delete came in endPrepass
  // and a's in clear.
  EXPECT_EQ(a.calls, "new begin end final delete ");
  EXPECT_EQ(forPrepass.calls, "new begin end final delete ");
  int unused = 0;
  // With no entries left, no map is found, so the result is false.
  EXPECT_FALSE(maps.prepassRates(unused, unused));
}

}  // namespace
}  // namespace KUtils
