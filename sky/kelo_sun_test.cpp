/*
 * Tests for the sun light: the older script name of its specular switch, on and off through both
 * host calls, a light state normalised or black across sun heights and switches, the settings read
 * from its node and target, cloning, one-time conversion of older scenes, its natural-light
 * interface, the offer to add a sky, the roll-out's illuminance control and the one-click creation
 * callback. SunOnNode places a sun's node at distance along the sun direction with a target at the
 * origin, and deletes the sun in its destructor. Message box answers and roll-out records come
 * from the host test control and are cleared around the tests.
 */
#include "sky/kelo_sun.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/chunk_file.h"
#include "host/class_directory.h"
#include "sky/class_descs.h"
#include "sky/kelo_sky.h"
#include "sky/param_ids.h"

namespace {

// A sun on a node looking down its -z at a target `distance` away, the node's z axis along `toSun`.
struct SunOnNode {
  KeloSun* sun = new KeloSun();
  INode node, target;

  explicit SunOnNode(const Point3& toSun = Point3(0.0f, 0.0f, 1.0f), float distance = 100.0f) {
    node.SetObjectRef(sun);
    const Point3 z = toSun.Normalize();
    // The helper axis is world z unless the sun is nearly vertical, then world x, so the cross
    // product never comes out near zero.
    const Point3 x = (std::fabs(z.z) < 0.9f ? Point3(0.0f, 0.0f, 1.0f) : Point3(1.0f, 0.0f, 0.0f)) ^ z;
    const Point3 y = z ^ x.Normalize();
    // The node stands at z * distance and the target stays at the origin: toSun (0,3,4) at 50
    // gives position (0,30,40) and direction (0,0.6,0.8).
    node.SetNodeTM(0, Matrix3(x.Normalize(), y, z, z * distance));
    node.SetTarget(&target);
  }
  ~SunOnNode() { sun->DeleteThis(); }
  LightState state() {
    LightState ls;
    Interval valid = FOREVER;
    sun->EvalLightState(0, valid, &ls);
    return ls;
  }
};

TEST(KeloSun, ScriptsReachTheSpecularSwitchByBothNames) {
  KeloSun sun;
  IParamBlock2* block = sun.GetParamBlock(0);
  ASSERT_NE(block, nullptr);
  // The misspelt alias leads to the specular switch while its internal name is spelt correctly;
  // affect_diffuse has no alias, so the lookup gives -1.
  EXPECT_EQ(block->FindParamAlias("affect_specualr"), sun_affect_specular);
  EXPECT_EQ(block->GetDesc()->GetParamDef(sun_affect_specular)->internalName, "affect_specular");
  EXPECT_EQ(block->FindParamAlias("affect_diffuse"), -1);
}

// The host switches a sun on and off by either name: both are its `enabled`.
TEST(KeloSun, OnAndOffByEitherNameIsItsEnabledParameter) {
  KeloSun sun;
  IParamBlock2* block = sun.GetParamBlock(0);
  // Enable and SetUseLight both set the same parameter, sun_enabled.
  sun.Enable(0);
  EXPECT_EQ(block->GetInt(sun_enabled), 0);
  EXPECT_FALSE(sun.GetUseLight());
  sun.SetUseLight(1);
  EXPECT_EQ(block->GetInt(sun_enabled), 1);
  EXPECT_TRUE(sun.GetUseLight());
}

TEST(KeloSun, LightStateIsTheSunsColourNormalisedOrBlack) {
  const struct {
    const char* what;
    Point3 toSun;
    float multiplier;
    int enabled;
    bool lit;
  } cases[] = {
      {"high sun", Point3(0.3f, 0.2f, 1.0f), 1.0f, 1, true},
      {"low sun, reddened", Point3(1.0f, 0.0f, 0.1f), 1.0f, 1, true},
      {"switched off", Point3(0.0f, 0.0f, 1.0f), 1.0f, 0, false},
      {"below the horizon", Point3(1.0f, 0.0f, -0.3f), 1.0f, 1, false},
      {"multiplier 0", Point3(0.0f, 0.0f, 1.0f), 0.0f, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SunOnNode s(c.toSun);
    s.sun->GetParamBlock(0)->SetValue(sun_intensity_multiplier, 0, c.multiplier);
    s.sun->GetParamBlock(0)->SetValue(sun_enabled, 0, c.enabled);
    const LightState ls = s.state();
    EXPECT_EQ(ls.type, DIRECT_LGT);
    EXPECT_EQ(ls.on, c.enabled);
    // The mean is 1 for a lit sun and 0 for a black one, and finite in both cases.
    const float mean = (ls.color.r + ls.color.g + ls.color.b) / 3.0f;
    EXPECT_TRUE(std::isfinite(mean));
    if (c.lit) {
      EXPECT_NEAR(mean, 1.0f, 1e-6f);
      // Unequal red and blue show that normalisation kept the model's hue.
      EXPECT_NE(ls.color.r, ls.color.b) << "the sun's own colour, not white";
    } else {
      EXPECT_EQ(mean, 0.0f);
    }
  }
}

TEST(KeloSun, ReadsItsSettingsFromItsNode) {
  SunOnNode s(Point3(0.0f, 3.0f, 4.0f), 50.0f);
  s.sun->GetParamBlock(0)->SetValue(sun_turbidity, 0, 7.0f);
  s.sun->GetParamBlock(0)->SetValue(sun_shadow_subdivs, 0, 5);
  KUtils::SunParams p;
  Interval valid = FOREVER;
  s.sun->readSunParams(&s.node, 0, p, valid);
  EXPECT_NEAR(p.sunDirection.y, 0.6f, 1e-6f);
  EXPECT_NEAR(p.sunDirection.z, 0.8f, 1e-6f);
  EXPECT_NEAR(p.targetDistance, 50.0f, 1e-4f);
  // The node's translation, (0, 30, 40), is the sun's position.
  EXPECT_NEAR(p.sunPosition.z, 40.0f, 1e-4f);
  EXPECT_EQ(p.turbidity, 7.0f);
  EXPECT_EQ(p.shadowSubdivs, 5);
  EXPECT_EQ(p.physicalUnits, 1) << "no renderer: physical units";

  s.node.SetTarget(nullptr);
  // Zero axes give a zero z axis, so readSunParams falls back to the zenith.
  s.node.SetNodeTM(0, Matrix3(Point3(), Point3(), Point3(), Point3(1.0f, 2.0f, 3.0f)));
  s.sun->readSunParams(&s.node, 0, p, valid);
  EXPECT_EQ(p.targetDistance, 0.0f);
  EXPECT_EQ(p.sunDirection, KUtils::Vector(0.0f, 0.0f, 1.0f)) << "a node scaled to nothing";
}

TEST(KeloSun, CloneCopiesTheBlockAndFlagButStartsWithAnEmptyExclusionList) {
  INode chair;
  KeloSun sun;
  // The original's exclusion list and flag differ from a new sun's, so the copy shows which of
  // them Clone carries over.
  sun.exclusionList.AddNode(&chair);
  sun.upToDate = 0;
  sun.GetParamBlock(0)->SetValue(sun_ozone, 0, 0.5f);
  RemapDir remap;
  auto* copy = static_cast<KeloSun*>(sun.Clone(remap));
  EXPECT_EQ(copy->exclusionList.Count(), 0);
  ASSERT_EQ(sun.exclusionList.Count(), 1) << "the original keeps its list";
  EXPECT_EQ(sun.exclusionList[0], &chair);
  EXPECT_EQ(copy->upToDate, 0);
  EXPECT_EQ(copy->GetParamBlock(0)->GetFloat(sun_ozone), 0.5f);
  EXPECT_NE(copy->GetParamBlock(0), sun.GetParamBlock(0));
  EXPECT_EQ(copy->GetParamBlock(0)->FindParamAlias("affect_specualr"), sun_affect_specular);
  copy->DeleteThis();
}

// The sun saved, with or without its up-to-date chunk, loaded into a new sun, post-load callbacks run.
void saveAndLoad(KeloSun& saved, bool withFlag, KeloSun& loaded) {
  ChunkFileWriter writer;
  writer.BeginChunk(1);
  // Save writes the up-to-date chunk; without it only the exclusion list chunk is written, as
  // older scenes stored the sun.
  if (withFlag) {
    saved.Save(&writer);
  } else {
    writer.BeginChunk(KUtils::KeloLight::exclListChunk);
    saved.exclusionList.Save(&writer);
    writer.EndChunk();
  }
  writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  ASSERT_EQ(loaded.Load(&reader), IO_OK);
  reader.RunPostLoadCallbacks();
}

TEST(KeloSun, OlderScenesAreConvertedOnce) {
  KeloSun saved;
  for (bool withFlag : {false, true}) {
    SCOPED_TRACE(withFlag);
    KeloSun loaded;
    saveAndLoad(saved, withFlag, loaded);
    EXPECT_EQ(loaded.upToDate, 1);
    // Only the sun loaded without the flag chunk gets converted: sun_converted 1 and lighting
    // units 0.
    EXPECT_EQ(loaded.GetParamBlock(0)->GetInt(sun_converted), withFlag ? 0 : 1);
    EXPECT_EQ(loaded.GetParamBlock(0)->GetInt(sun_lighting_units), withFlag ? 1 : 0);
  }
}

TEST(KeloSun, TellsTheHostItIsASunAndNotASky) {
  // The class description offers the host's natural-light interface.
  auto* natural = static_cast<NaturalLightClassBaseImp*>(keloSunClassDesc.GetInterface(NATURAL_LIGHT_CLASS_INTERFACE_ID));
  ASSERT_NE(natural, nullptr);
  EXPECT_EQ(natural->GetDesc()->InterfaceName(), "NaturalLightClass");
  FPValue result;
  // Function 0 answers true (a sun) and function 1 false (not a sky).
  EXPECT_EQ(natural->Invoke(0, result), FPS_OK);
  EXPECT_EQ(result.type, TYPE_BOOL);
  EXPECT_EQ(result.i, 1);
  EXPECT_EQ(natural->Invoke(1, result), FPS_OK);
  EXPECT_EQ(result.i, 0);
  // The result is preset to 42 to show that an unknown function leaves it untouched.
  result.Loadva(TYPE_INT, 42);
  EXPECT_EQ(natural->Invoke(2, result), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(result.i, 42);
}

TEST(KeloSun, OffersTheSkyAndAddsItOnYes) {
  // The sky's class must be in the directory for addDefaultSkyEnvironment to make a sky.
  ASSERT_TRUE(ClassDirectory::Instance().Add(&keloSkyClassDesc));
  Interface* core = GetCOREInterface();
  HostControl::ClearMessages();
  // The empty slot raises one question, answered Yes; the No goes to the second call's offer.
  HostControl::QueueMessageBoxAnswers({IDYES, IDNO});
  KeloSun sun;
  sun.SetOvershoot(0);
  Texmap* first = core->GetEnvironmentMap();
  ASSERT_NE(first, nullptr) << "Yes: a sky in the empty slot, no second question";
  EXPECT_EQ(first->ClassID(), kKeloSkyClassID);
  EXPECT_EQ(first->GetName(), "DefaultKeloSky");
  EXPECT_TRUE(core->GetUseEnvironmentMap());
  sun.SetOvershoot(1);
  EXPECT_EQ(core->GetEnvironmentMap(), first) << "No: nothing asked further, nothing changed";
  const auto boxes = HostControl::MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Kelo Sun");
  EXPECT_EQ(boxes[0].text, "Would you like to automatically add a KeloSky environment map?");
  EXPECT_EQ(boxes[0].type, MB_YESNO);

  // With a map in the slot the sky asks before replacing it: Yes, then Yes replaces; No keeps it.
  HostControl::ClearMessages();
  // Yes to the offer, then No to replacing the existing map: the slot keeps it.
  HostControl::QueueMessageBoxAnswers({IDYES, IDNO});
  sun.SetOvershoot(0);
  EXPECT_EQ(core->GetEnvironmentMap(), first);
  ASSERT_EQ(HostControl::MessageBoxCalls().size(), 2u);
  EXPECT_EQ(HostControl::MessageBoxCalls()[1].caption, "Kelo Sky");
  EXPECT_EQ(HostControl::MessageBoxCalls()[1].text,
            "There already is a map in the Environment slot. Would you like to replace it?");
  HostControl::QueueMessageBoxAnswers({IDYES, IDYES});
  sun.SetOvershoot(0);
  EXPECT_NE(core->GetEnvironmentMap(), first);
  EXPECT_EQ(core->GetEnvironmentMap()->ClassID(), kKeloSkyClassID);

  // The environment and class directory are restored for later tests.
  core->SetEnvironmentMap(nullptr);
  core->SetUseEnvironmentMap(FALSE);
  ClassDirectory::Instance().Remove(&keloSkyClassDesc);
  HostControl::ClearMessages();
}

TEST(KeloSun, SkyModelSwitchesTheIlluminanceControl) {
  KeloSun sun;
  IParamBlock2* block = sun.GetParamBlock(0);
  // With no roll-out open the change reaches no control; the map created next starts from this
  // value.
  block->SetValue(sun_sky_model, 0, skyCieClear) ;  // by script, no roll-out open
  HostControl::ClearRecords();
  IParamMap2* map = CreateMParamMap2(0, block, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "KeloSun", 0);
  ASSERT_NE(map, nullptr);
  for (int model : {skyCieOvercast, skyPreetham, skyCieClear}) {
    // Each change reaches notifyLight, which invalidates the map and runs initRollout for the sky
    // model.
    block->SetValue(sun_sky_model, 0, model);
    EXPECT_EQ(HostControl::Rollouts().back().enabled.at(sun_indirect_horiz_illum), model != skyPreetham) << model;
  }
  DestroyMParamMap2(map);

  // The command panel's roll-out starts with the control as the model wants it, beside the exclude button.
  HostControl::ClearRecords();
  sun.BeginEditParams(nullptr, 0, nullptr);
  ASSERT_EQ(HostControl::Rollouts().size(), 1u);
  const HostControl::Rollout rollout = HostControl::Rollouts()[0];
  EXPECT_EQ(rollout.title, "KeloSun Parameters");
  EXPECT_EQ(rollout.category, 4000);
  EXPECT_EQ(rollout.templateHeader.cx, 108);
  EXPECT_EQ(rollout.templateHeader.cdit, 15) << "the 14 parameters shown and the exclude button";
  // The model is still skyCieClear here, so the illuminance control opens enabled.
  EXPECT_TRUE(rollout.enabled.at(sun_indirect_horiz_illum));
  sun.EndEditParams(nullptr, 0, nullptr);
  EXPECT_FALSE(HostControl::Rollouts()[0].open);
}

TEST(KeloSun, HostsCreationCallbackPlacesItWithOneClick) {
  KeloSun sun;
  ViewExp view;
  Matrix3 placed;
  CreateMouseCallBack* callback = sun.GetCreateMouseCallBack();
  ASSERT_NE(callback, nullptr);
  // A single MOUSE_POINT places the sun and ends creation with CREATE_STOP.
  EXPECT_EQ(callback->proc(&view, MOUSE_POINT, 0, 0, IPoint2(330, 240), placed), CREATE_STOP);
  EXPECT_EQ(placed.GetTrans(), Point3(10.0f, 0.0f, 0.0f));
  // Moves keep creation going and an abort ends it.
  EXPECT_EQ(callback->proc(&view, MOUSE_MOVE, 1, 0, IPoint2(0, 0), placed), CREATE_CONTINUE);
  EXPECT_EQ(callback->proc(&view, MOUSE_ABORT, 1, 0, IPoint2(0, 0), placed), CREATE_ABORT);
}

}  // namespace
