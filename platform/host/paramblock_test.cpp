/*
 * Tests for the parameter block behind a test material. They cover defaults, typed reads through
 * GetValue with validity intervals, and clamping both on set and after load. They also cover
 * change messages, texture and node references, cloning, float controllers, keys in animate mode,
 * accessors and transient parameters. Several tests share global state: the HostControl animate
 * flag, ClassDirectory registrations and the global testAccessor. The tests that change this state
 * set it back before they end. Save and load tests write scene files under HostTestPath, and one
 * edits the saved bytes before loading them back.
 */
#include "host/paramblock.h"

#include "hostsdk_control.h"
#include "platform/host/test_control.h"
#include "platform/host/test_scene_bytes.h"
#include "platform/host/test_temp.h"
#include "test_classes.h"

#include <gtest/gtest.h>

#include <host/chunk_file.h>
#include <host/node.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

TEST(IParamBlock2, StartsWithTheDefaults) {
  TestMtlPtr mtl = NewTestMtl();
  IParamBlock2* block = mtl->pblock;
  ASSERT_NE(block, nullptr);
  // The owner is the material that created the block, which is why later tests see the block's
  // change messages on mtl.
  EXPECT_EQ(block->ID(), 0);
  EXPECT_EQ(block->GetDesc(), &testBlockDesc);
  EXPECT_EQ(block->GetOwner(), mtl.get());
  EXPECT_EQ(block->GetColor(kColor), Color(0.3f, 0.4f, 0.5f));
  EXPECT_FLOAT_EQ(block->GetFloat(kAmount), 0.5f);
  EXPECT_EQ(block->GetInt(kCount), 8);
  EXPECT_EQ(block->GetInt(kSwitch), 1);
  EXPECT_EQ(block->GetTexmap(kMap), nullptr);
}

TEST(IParamBlock2, GetValueAnswersTheKindItHoldsAndKeepsTheInterval) {
  TestMtlPtr mtl = NewTestMtl();
  IParamBlock2* block = mtl->pblock;
  Interval valid(0, 100);
  float f = -1.0f;
  EXPECT_TRUE(block->GetValue(kAmount, 0, f, valid));
  EXPECT_FLOAT_EQ(f, 0.5f);
  // A constant parameter leaves the caller's interval as it was instead of widening it to FOREVER,
  // so callers can intersect validity across several reads.
  EXPECT_EQ(valid, Interval(0, 100)) << "constant values hold for all time";
  int i = -1;
  // A type mismatch returns false and leaves the output variable untouched, so i keeps its
  // sentinel value.
  EXPECT_FALSE(block->GetValue(kAmount, 0, i, valid)) << "a float is not read as an int";
  EXPECT_EQ(i, -1);
  EXPECT_FALSE(block->GetValue(99, 0, f, valid)) << "no such parameter";
  Point3 p;
  // A colour parameter can be read into a Point3, which gets the same three components.
  EXPECT_TRUE(block->GetValue(kColor, 0, p, valid)) << "a colour reads as a point";
  EXPECT_EQ(p, Point3(0.3f, 0.4f, 0.5f));
  // A default-constructed Interval is empty, and reading a constant must not make it non-empty.
  Interval empty;
  EXPECT_TRUE(block->GetValue(kCount, 0, i, empty));
  EXPECT_TRUE(empty.Empty()) << "an empty interval stays empty";
}

TEST(IParamBlock2, SetValueClampsToTheRange) {
  TestMtlPtr mtl = NewTestMtl();
  IParamBlock2* block = mtl->pblock;
  struct Case {
    float set, expected;
  };
  // A NaN, which lies in no range, takes the default.
  for (const Case& c : {Case{0.25f, 0.25f}, Case{-3.0f, 0.0f}, Case{7.0f, 1.0f}, Case{NAN, 0.5f}}) {
    EXPECT_TRUE(block->SetValue(kAmount, 0, c.set));
    EXPECT_FLOAT_EQ(block->GetFloat(kAmount), c.expected) << c.set;
  }
  // A colour has no range, but a component that is not finite takes the default's.
  const float inf = INFINITY;
  const struct {
    Color set, expected;
  } colours[] = {{Color(2.0f, -1.0f, 0.25f), Color(2.0f, -1.0f, 0.25f)},
                 {Color(NAN, 0.25f, inf), Color(0.3f, 0.25f, 0.5f)},
                 {Color(0.75f, -inf, NAN), Color(0.75f, 0.4f, 0.5f)}};
  for (const auto& c : colours) {
    EXPECT_TRUE(block->SetValue(kColor, 0, c.set));
    EXPECT_EQ(block->GetColor(kColor), c.expected) << c.set.r << " " << c.set.g << " " << c.set.b;
  }
  // kCount clamps to 1..1000, so 5000 becomes 1000 and -2 becomes 1.
  block->SetValue(kCount, 0, 5000);
  EXPECT_EQ(block->GetInt(kCount), 1000);
  block->SetValue(kCount, 0, -2);
  EXPECT_EQ(block->GetInt(kCount), 1);
  block->SetValue(kSwitch, 0, 7);
  EXPECT_EQ(block->GetInt(kSwitch), 1) << "a bool stores 0 or 1";
  // Writing an int to a float parameter is refused outright rather than converted.
  EXPECT_FALSE(block->SetValue(kAmount, 0, 3)) << "an int is not written to a float";
}

// A scene file may hold what no user could set (written elsewhere, or damaged): loaded values obey the ranges as set
// values do, constants and keys alike.
TEST(IParamBlock2, LoadedValuesObeyTheRangesAsSetValuesDo) {
  RegisteredTestClasses classes;
  TestMtlPtr mtl = NewTestMtl();
  // kCount and kSwitch are set outside animate mode and so are saved as constants. The colour and
  // amount values set below become keys.
  mtl->pblock->SetValue(kCount, 0, 777);
  mtl->pblock->SetValue(kSwitch, 0, 0);
  HostControl::SetAnimating(true);
  mtl->pblock->SetValue(kColor, 0, Color(0.125f, 0.25f, 0.625f));
  mtl->pblock->SetValue(kColor, 100, Color(0.5f, 0.5f, 0.5f));
  mtl->pblock->SetValue(kAmount, 0, 0.25f);
  mtl->pblock->SetValue(kAmount, 100, 0.75f);
  mtl->pblock->SetValue(kAmount, 200, 0.625f);
  HostControl::SetAnimating(false);
  const std::string path = HostTestPath("out-of-range.kscn");
  ASSERT_EQ(SaveScene(path, {mtl.get()}), IO_OK);

  // A saved key is written as its time followed by its value, so this byte pattern locates one key
  // of one animated parameter.
  const auto key = [](std::int32_t t, float value) { return valueBytes(t) + valueBytes(value); };
  std::string bytes = readFileBytes(path);
  // Each edit must find its pattern or the test stops, so a change in the saved layout fails here
  // instead of letting unedited values pass the checks below.
  ASSERT_TRUE(replaceOnce(bytes, savedParamValue(kCount, ParamStorage::Int, valueBytes(777)),
                          savedParamValue(kCount, ParamStorage::Int, valueBytes(5000))));
  ASSERT_TRUE(replaceOnce(bytes, savedParamValue(kSwitch, ParamStorage::Int, valueBytes(0)),
                          savedParamValue(kSwitch, ParamStorage::Int, valueBytes(7))));
  ASSERT_TRUE(replaceOnce(bytes, key(0, 0.25f), key(0, -3.0f)));
  ASSERT_TRUE(replaceOnce(bytes, key(100, 0.75f), key(100, 7.0f)));
  ASSERT_TRUE(replaceOnce(bytes, key(200, 0.625f), key(200, NAN)));
  // The colour key at time 0 is saved as a Point3, so the red and green components are made NaN
  // and -inf.
  ASSERT_TRUE(replaceOnce(bytes, valueBytes(0) + valueBytes(Point3(0.125f, 0.25f, 0.625f)),
                          valueBytes(0) + valueBytes(Point3(NAN, -INFINITY, 0.625f))));
  writeFileBytes(path, bytes);

  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots), IO_OK);
  ASSERT_EQ(roots.size(), 1u);
  IParamBlock2* loaded = static_cast<TestMtl*>(roots[0].get())->pblock;
  // 5000 loads as 1000, -3 as 0 and 7 as 1. Halfway between keys 0 and 1, time 50 interpolates to
  // 0.5.
  EXPECT_EQ(loaded->GetInt(kCount), 1000);
  EXPECT_EQ(loaded->GetInt(kSwitch), 1) << "a bool loads as 0 or 1";
  EXPECT_FLOAT_EQ(loaded->GetFloat(kAmount, 0), 0.0f);
  EXPECT_FLOAT_EQ(loaded->GetFloat(kAmount, 100), 1.0f);
  EXPECT_FLOAT_EQ(loaded->GetFloat(kAmount, 50), 0.5f) << "still keyed";
  EXPECT_FLOAT_EQ(loaded->GetFloat(kAmount, 200), 0.5f) << "a NaN takes the default";
  EXPECT_EQ(loaded->GetColor(kColor, 0), Color(0.3f, 0.4f, 0.625f)) << "components that are not finite";
  EXPECT_EQ(loaded->GetColor(kColor, 100), Color(0.5f, 0.5f, 0.5f)) << "still keyed";
}

TEST(IParamBlock2, SetValueSendsTheChangeMessageWithTheParameter) {
  TestMtlPtr mtl = NewTestMtl();
  IParamBlock2* block = mtl->pblock;
  const struct {
    ParamID id;
    std::function<void()> set;
  } cases[] = {
      {kColor, [&] { block->SetValue(kColor, 0, Color(1, 0, 0)); }},
      {kAmount, [&] { block->SetValue(kAmount, 0, 0.75f); }},
      {kCount, [&] { block->SetValue(kCount, 0, 3); }},
      {kSwitch, [&] { block->SetValue(kSwitch, 0, FALSE); }},
      {kMap, [&] { block->SetValue(kMap, 0, static_cast<Texmap*>(nullptr)); }},
  };
  // Each set sends exactly one change message, so the running count must rise by one per case.
  int expected = 0;
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(mtl->changeMessages, ++expected) << c.id;
    EXPECT_EQ(mtl->lastChanged, c.id);
    EXPECT_EQ(block->LastNotifyParamID(), c.id);
  }
  // ResetAll sends a single message for the whole block, and LastNotifyParamID becomes -1 because
  // no single parameter is named.
  block->ResetAll();
  EXPECT_EQ(mtl->changeMessages, ++expected);
  EXPECT_EQ(block->LastNotifyParamID(), -1);
  EXPECT_EQ(block->GetColor(kColor), Color(0.3f, 0.4f, 0.5f));
  EXPECT_FLOAT_EQ(block->GetFloat(kAmount), 0.5f);
}

TEST(IParamBlock2, HoldsTexturesAsReferences) {
  TestMtlPtr mtl = NewTestMtl();
  IParamBlock2* block = mtl->pblock;
  auto* texture = new TestTexmap;
  ASSERT_TRUE(block->SetValue(kMap, 0, texture));
  EXPECT_EQ(block->GetTexmap(kMap), texture);
  // The block holds the texture as a reference at the index that IDtoIndex gives for kMap. That
  // makes the block the texture's one dependent.
  EXPECT_EQ(texture->NumDependents(), 1);
  EXPECT_EQ(block->GetReference(testBlockDesc.IDtoIndex(kMap)), texture);
  // Deleted elsewhere: the block forgets it.
  texture->DeleteThis();
  EXPECT_EQ(block->GetTexmap(kMap), nullptr);
  // Reset releases (and so deletes) a texture the block alone holds.
  block->SetValue(kMap, 0, new TestTexmap);
  block->Reset(kMap);
  EXPECT_EQ(block->GetTexmap(kMap), nullptr);
}

TEST(IParamBlock2, CloneCopiesValuesAndClonesTextures) {
  TestMtlPtr mtl = NewTestMtl();
  auto* texture = new TestTexmap;
  texture->color = AColor(1, 0, 0, 1);
  mtl->pblock->SetValue(kMap, 0, texture);
  mtl->pblock->SetValue(kAmount, 0, 0.125f);
  RemapDir remap;
  // CloneRef returns a new material with its own block. The TestMtlPtr takes ownership of it.
  TestMtlPtr copy(static_cast<TestMtl*>(remap.CloneRef(mtl.get())));
  ASSERT_NE(copy->pblock, nullptr);
  EXPECT_NE(copy->pblock, mtl->pblock);
  EXPECT_EQ(copy->pblock->GetOwner(), copy.get()) << "the copy belongs to the clone";
  EXPECT_FLOAT_EQ(copy->pblock->GetFloat(kAmount), 0.125f);
  auto* copiedTexture = static_cast<TestTexmap*>(copy->pblock->GetTexmap(kMap));
  ASSERT_NE(copiedTexture, nullptr);
  EXPECT_NE(copiedTexture, texture);
  EXPECT_EQ(copiedTexture->color, texture->color);
  copy->pblock->SetValue(kAmount, 0, 0.5f);
  EXPECT_FLOAT_EQ(mtl->pblock->GetFloat(kAmount), 0.125f) << "the blocks are separate";
  // The two messages are from the original's own sets of kMap and kAmount. The clone's set to 0.5
  // is not counted.
  EXPECT_EQ(mtl->changeMessages, 2) << "the clone's change reaches only the clone";
}

TEST(IParamBlock2, AFloatReadsAndWritesThroughItsController) {
  TestMtlPtr mtl = NewTestMtl();
  IParamBlock2* block = mtl->pblock;
  EXPECT_EQ(block->GetControllerByID(kAmount), nullptr);
  // The controller is created here with new. Once the block takes it, the block holds it as a
  // reference at kAmount's index.
  auto* control = new LinearFloatControl;
  control->rate = 0.01f;
  ASSERT_TRUE(block->SetControllerByID(kAmount, 0, control));
  EXPECT_EQ(block->GetControllerByID(kAmount), control);
  EXPECT_EQ(block->GetReference(testBlockDesc.IDtoIndex(kAmount)), control);
  // The controller is seeded with the parameter's current value, 0.5, so attaching it does not
  // change the value at any time.
  EXPECT_FLOAT_EQ(control->base, 0.5f) << "the controller starts from the present value";
  Interval valid = FOREVER;
  float amount = 0.0f;
  ASSERT_TRUE(block->GetValue(kAmount, 20, amount, valid));
  // base 0.5 plus rate 0.01 times time 20 gives 0.7. Because the value changes at every time,
  // validity narrows to the single instant 20.
  EXPECT_FLOAT_EQ(amount, 0.7f);
  EXPECT_EQ(valid, Interval(20, 20));
  // A value set goes to the controller, whose change reaches the block's dependents once, as the parameter's.
  mtl->lastChanged = -1;
  const int before = mtl->changeMessages;
  // The value is written through the controller, so reading back at time 10 gives exactly 0.25.
  block->SetValue(kAmount, 10, 0.25f);
  EXPECT_FLOAT_EQ(block->GetFloat(kAmount, 10), 0.25f);
  EXPECT_EQ(mtl->changeMessages, before + 1);
  EXPECT_EQ(mtl->lastChanged, kAmount);
  // With rate 0 the controller's value is its base at every time, so the clone's reading at 99 can
  // be compared with base.
  control->rate = 0.0f;
  // Clones get their own controller; reset drops it.
  RemapDir remap;
  TestMtlPtr copy(static_cast<TestMtl*>(remap.CloneRef(mtl.get())));
  Control* copied = copy->pblock->GetControllerByID(kAmount);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, control);
  EXPECT_FLOAT_EQ(copy->pblock->GetFloat(kAmount, 99), control->base);
  // Reset removes the controller and returns the parameter to its default constant, 0.5.
  block->Reset(kAmount);
  EXPECT_EQ(block->GetControllerByID(kAmount), nullptr);
  EXPECT_FLOAT_EQ(block->GetFloat(kAmount), 0.5f);
}

TEST(IParamBlock2, OnlyAnimatableFloatsTakeControllers) {
  TestMtlPtr mtl = NewTestMtl();
  // The list covers a colour, an int, a bool, a texture and an unknown id. None of them is an
  // animatable float.
  for (ParamID id : {ParamID(kColor), ParamID(kCount), ParamID(kSwitch), ParamID(kMap), ParamID(99)}) {
    auto* control = new LinearFloatControl;
    EXPECT_FALSE(mtl->pblock->SetControllerByID(id, 0, control)) << id;
    EXPECT_EQ(mtl->pblock->GetControllerByID(id), nullptr) << id;
    // A refused controller stays the caller's to delete.
    control->DeleteThis();
  }
}

// Keys at 0 and 100 set in animate mode.
class AnimatedBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    // In animate mode each set at a time creates a key instead of replacing a constant.
    HostControl::SetAnimating(true);
    mtl->pblock->SetValue(kAmount, 0, 0.2f);
    mtl->pblock->SetValue(kAmount, 100, 0.6f);
    mtl->pblock->SetValue(kColor, 0, Color(0, 0, 0));
    mtl->pblock->SetValue(kColor, 100, Color(1, 0.5f, 0));
    mtl->pblock->SetValue(kCount, 100, 50);  // not animatable: a constant
    HostControl::SetAnimating(false);
  }
  // Animate mode is switched off again even when a test fails, so it cannot leak into later tests.
  void TearDown() override { HostControl::SetAnimating(false); }
  // The material is created when the fixture is constructed, before SetUp adds its keys.
  TestMtlPtr mtl = NewTestMtl();
};

TEST_F(AnimatedBlock, ValuesBetweenKeysNarrowTheIntervalToTheInstant) {
  struct Case {
    TimeValue t;
    float amount;
    Interval holds;
  };
  // Before the first key the value holds from -infinity to 0, and after the last key it holds from
  // 100 to +infinity. Between keys it changes, so validity is a single instant: at 25, 0.2 + 0.4 ×
  // 25/100 = 0.3.
  const Case cases[] = {
      {-50, 0.2f, Interval(TIME_NegInfinity, 0)},
      {0, 0.2f, Interval(TIME_NegInfinity, 0)},
      {25, 0.3f, Interval(25, 25)},
      {50, 0.4f, Interval(50, 50)},
      {100, 0.6f, Interval(100, TIME_PosInfinity)},
      {4800, 0.6f, Interval(100, TIME_PosInfinity)},
  };
  for (const Case& c : cases) {
    Interval valid = FOREVER;
    float amount = 0.0f;
    ASSERT_TRUE(mtl->pblock->GetValue(kAmount, c.t, amount, valid));
    EXPECT_FLOAT_EQ(amount, c.amount) << c.t;
    EXPECT_EQ(valid, c.holds) << c.t;
  }
  Interval valid = FOREVER;
  Color color;
  mtl->pblock->GetValue(kColor, 50, color, valid);
  // Time 50 is halfway between black and (1, 0.5, 0), so each component is halved.
  EXPECT_EQ(color, Color(0.5f, 0.25f, 0.0f));
  EXPECT_EQ(valid, Interval(50, 50));
  int count = 0;
  valid = FOREVER;
  mtl->pblock->GetValue(kCount, 50, count, valid);
  EXPECT_EQ(count, 50);
  EXPECT_EQ(valid, FOREVER) << "a parameter that is not animatable keeps one value";
}

TEST_F(AnimatedBlock, AnAnimatedParameterTakesKeysAndResetForgetsThem) {
  mtl->pblock->SetValue(kAmount, 50, 1.0f);  // outside animate mode, still a key
  EXPECT_FLOAT_EQ(mtl->pblock->GetFloat(kAmount, 50), 1.0f);
  // The keys are now 0.2 at 0, 1.0 at 50 and 0.6 at 100. Time 75 lies halfway between 1.0 and 0.6,
  // giving 0.8.
  EXPECT_FLOAT_EQ(mtl->pblock->GetFloat(kAmount, 75), 0.8f);
  mtl->pblock->Reset(kAmount);
  Interval valid = FOREVER;
  float amount = 0.0f;
  mtl->pblock->GetValue(kAmount, 50, amount, valid);
  EXPECT_FLOAT_EQ(amount, 0.5f);
  // After Reset the parameter is a constant again: it reads the default 0.5, and the interval
  // stays FOREVER.
  EXPECT_EQ(valid, FOREVER);
}

TEST(ClassDesc2, ResetRestoresTheDefaultsOfTheAutomaticBlocks) {
  TestMtlPtr mtl = NewTestMtl();
  mtl->pblock->SetValue(kCount, 0, 77);
  // The material's Reset restores its auto-constructed block, so 77 returns to the default of 8.
  mtl->Reset();
  EXPECT_EQ(mtl->pblock->GetInt(kCount), 8);
}

// An accessor that keeps its int itself (for a transient parameter) and hands out colours halved, storing them
// doubled; it records the owner it was given.
struct TestAccessor : PBAccessor {
  int kept = 3;
  ReferenceMaker* owner = nullptr;
  // Get receives the value the block is about to return and may change it. For id 0 it is replaced
  // by kept, and for id 1 the colour is halved.
  void Get(PB2Value& v, ReferenceMaker* o, ParamID id, int, TimeValue, Interval&) override {
    owner = o;
    if (id == 0) v.i = kept;
    if (id == 1) *v.p = *v.p * 0.5f;
  }
  // Set receives the value about to be stored. For id 0 it is taken into kept, and for id 1 it is
  // doubled before being stored.
  void Set(PB2Value& v, ReferenceMaker* o, ParamID id, int, TimeValue) override {
    owner = o;
    if (id == 0) kept = v.i;
    if (id == 1) *v.p = *v.p * 2.0f;
  }
};
// A single global instance is shared by every block of accessorBlockDesc, so kept persists across
// calls.
TestAccessor testAccessor;
TestClassDesc<TestMtl> accessorMtlDesc("AccessorMtl", MATERIAL_CLASS_ID, Class_ID(0x7e570001, 3));
// Parameter 0 is a transient int with default 1, range 0..10 and the accessor. Parameter 1 is an
// RGBA with the accessor. Parameter 2 is a transient float with default 0.25 and no accessor.
ParamBlockDesc2 accessorBlockDesc(0, "Accessor parameters", 0, &accessorMtlDesc, P_AUTO_CONSTRUCT, 0,
    0, "kept", TYPE_INT, P_TRANSIENT, 0, p_default, 1, p_range, 0, 10, p_accessor, &testAccessor, p_end,
    1, "halved", TYPE_RGBA, 0, 0, p_accessor, &testAccessor, p_end,
    2, "transient", TYPE_FLOAT, P_TRANSIENT, 0, p_default, 0.25f, p_end,
    p_end);

TEST(PBAccessor, SeesEveryValueSetAndGotAndTransientValuesAreNotSaved) {
  ASSERT_TRUE(accessorBlockDesc.IsValid()) << accessorBlockDesc.Error();
  ClassDirectory::Instance().Add(&accessorMtlDesc);
  TestMtlPtr mtl(static_cast<TestMtl*>(accessorMtlDesc.Create(FALSE)));
  IParamBlock2* block = mtl->pblock;
  // The result is the accessor's 3, not the declared default of 1.
  EXPECT_EQ(block->GetInt(0), 3) << "a transient value comes from its accessor";
  EXPECT_EQ(testAccessor.owner, mtl.get());
  block->SetValue(0, 0, 40);
  // 40 is clamped to the range maximum of 10 before Set sees it.
  EXPECT_EQ(testAccessor.kept, 10) << "the accessor gets the value clamped to the range";
  EXPECT_EQ(mtl->lastChanged, 0) << "and the change is sent";
  block->SetValue(1, 0, Color(0.25f, 0.5f, 1.0f));
  EXPECT_EQ(block->GetColor(1), Color(0.25f, 0.5f, 1.0f)) << "stored doubled, read halved";
  block->SetValue(2, 0, 0.75f);
  const std::string path = HostTestPath("transient.kscn");
  ASSERT_EQ(SaveScene(path, {mtl.get()}), IO_OK);
  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots), IO_OK);
  ASSERT_EQ(roots.size(), 1u);
  IParamBlock2* loaded = static_cast<TestMtl*>(roots[0].get())->pblock;
  // The 0.75 set before saving is not written to the file, so the loaded block has the default
  // 0.25.
  EXPECT_FLOAT_EQ(loaded->GetFloat(2), 0.25f) << "a transient parameter is not saved";
  // The doubled colour is what gets saved, and the accessor halves it again on read after loading.
  EXPECT_EQ(loaded->GetColor(1), Color(0.25f, 0.5f, 1.0f)) << "a parameter with an accessor is";
  // The loaded and original materials are destroyed before the class is unregistered, so no
  // instance of it outlives its registration.
  roots.clear();
  mtl.reset();
  ClassDirectory::Instance().Remove(&accessorMtlDesc);
}

TestClassDesc<TestMtl> nodeMtlDesc("NodeMtl", MATERIAL_CLASS_ID, Class_ID(0x7e570001, 4));
// Two node parameters with no UI, used by the next two tests.
ParamBlockDesc2 nodeBlockDesc(0, "Node parameters", 0, &nodeMtlDesc, P_AUTO_CONSTRUCT, 0,
    0, "target", TYPE_INODE, 0, 0, p_end,
    1, "other", TYPE_INODE, 0, 0, p_end,
    p_end);

// A node parameter is saved as its node's handle and takes, after loading, the node that the loading recreated
// for that handle; a handle nobody recreated leaves it empty.
TEST(IParamBlock2, NodesAreSavedByHandleAndFoundAgainAfterLoading) {
  ASSERT_TRUE(nodeBlockDesc.IsValid()) << nodeBlockDesc.Error();
  ClassDirectory::Instance().Add(&nodeMtlDesc);
  TestMtlPtr mtl(static_cast<TestMtl*>(nodeMtlDesc.Create(FALSE)));
  INode target, other, recreated;
  mtl->pblock->SetValue(0, 0, &target);
  mtl->pblock->SetValue(1, 0, &other);
  // Both nodes exist at save time, so both handles are written.
  ASSERT_EQ(SaveScene(HostTestPath("nodes.kscn"), {mtl.get()}), IO_OK);
  ChunkFileReader reader(HostTestPath("nodes.kscn"));
  // Only target's handle is mapped to a recreated node. Other's handle stays unresolved, which is
  // why parameter 1 loads empty.
  reader.RecordLoadedNode(target.GetHandle(), &recreated);
  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(reader, roots), IO_OK);
  ASSERT_EQ(roots.size(), 1u);
  IParamBlock2* loaded = static_cast<TestMtl*>(roots[0].get())->pblock;
  EXPECT_EQ(loaded->GetINode(0), &recreated);
  EXPECT_EQ(loaded->GetINode(1), nullptr);
  roots.clear();
  mtl.reset();
  ClassDirectory::Instance().Remove(&nodeMtlDesc);
}

// A node parameter holds its node as a reference: the owner hears of the node's changes as the parameter's, the
// parameter empties when the node is deleted, and neither the block nor a replaced value deletes a node, which the
// scene owns.
TEST(IParamBlock2, HoldsNodesAsReferencesThatTheSceneOwns) {
  ASSERT_TRUE(nodeBlockDesc.IsValid()) << nodeBlockDesc.Error();
  // kept is declared outside the block's scope so it outlives the material. target is held by
  // unique_ptr so the test can delete it partway through.
  INode kept;
  auto target = std::make_unique<INode>();
  {
    TestMtlPtr mtl(static_cast<TestMtl*>(nodeMtlDesc.Create(FALSE)));
    IParamBlock2* block = mtl->pblock;
    ASSERT_TRUE(block->SetValue(1, 0, &kept));
    ASSERT_TRUE(block->SetValue(0, 0, target.get()));
    EXPECT_EQ(block->GetINode(0), target.get());
    EXPECT_EQ(block->GetReference(nodeBlockDesc.IDtoIndex(0)), target.get());
    // The block holds the node as a reference, so the node counts the block as its one dependent.
    EXPECT_EQ(target->NumDependents(), 1);

    Matrix3 moved;
    moved.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    mtl->lastChanged = -1;
    // kept is parameter 1, so the owner is told that parameter 1 changed.
    kept.SetNodeTM(0, moved);
    EXPECT_EQ(mtl->lastChanged, 1) << "a node moved";
    // Asking for the controller first makes the next move go through the node's controller instead
    // of setting the matrix directly.
    target->GetTMController();
    target->SetNodeTM(0, moved);
    EXPECT_EQ(mtl->lastChanged, 0) << "a node moved through its controller";

    RemapDir remap;
    TestMtlPtr copy(static_cast<TestMtl*>(remap.CloneRef(mtl.get())));
    EXPECT_EQ(copy->pblock->GetINode(0), target.get()) << "a clone shares the scene's node";
    // The clone refers to the same node, adding a second dependent. Resetting the clone below
    // removes it again.
    EXPECT_EQ(target->NumDependents(), 2);
    copy.reset();

    block->SetValue(0, 0, &kept);
    // Replacing the value drops the block's reference without deleting the node.
    EXPECT_EQ(target->NumDependents(), 0) << "replaced, and still alive";
    block->SetValue(0, 0, target.get());
    const int before = mtl->changeMessages;
    mtl->lastChanged = -1;
    // Deleting the node notifies the block, which clears the parameter and sends exactly one
    // change message.
    target.reset();
    EXPECT_EQ(block->GetINode(0), nullptr);
    EXPECT_EQ(block->GetReference(nodeBlockDesc.IDtoIndex(0)), nullptr);
    EXPECT_EQ(mtl->changeMessages, before + 1);
    EXPECT_EQ(mtl->lastChanged, 0) << "the owner hears the parameter emptied";
    EXPECT_EQ(block->GetINode(1), &kept);
  }
  // When the material is destroyed its block releases kept without deleting it.
  EXPECT_EQ(kept.NumDependents(), 0) << "the block's end releases the node it held, which lives on";
}

}  // namespace
