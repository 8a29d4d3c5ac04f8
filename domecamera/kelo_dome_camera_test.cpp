/*
 * Tests the dome camera's host object through the same calls the host makes: the library exports,
 * the parameter block and its descriptor, the renderer interface, the camera state queries, a
 * field-of-view controller, change messages passed to dependents, cloning, the edit roll-out and
 * the icon mesh. Every test attaches the library with DllMain and clears HostControl's records
 * first, so the recorded roll-outs and InvalidateUI calls come from that test alone. Cameras are
 * made through the class descriptor, whose construction also builds the block, and freed through
 * DeleteThis.
 */
#include "domecamera/kelo_dome_camera.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>
#include <win/resource_table.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "domecamera/class_desc.h"
#include "domecamera/icon_mesh.h"
#include "platform/host/test_control.h"
#include "plugin/exports.h"
#include "plugin/module.h"

namespace {

// The camera frees itself with delete this in DeleteThis, so unique_ptr must call that instead of
// its default delete.
struct DeleteThis {
  void operator()(Animatable* a) const { a->DeleteThis(); }
};
using CameraPtr = std::unique_ptr<KeloDomeCamera, DeleteThis>;

// Create goes through the class descriptor, and the constructor's MakeAutoParamBlocks then sets
// reference 0, so the returned camera already has its block.
CameraPtr newCamera() { return CameraPtr(static_cast<KeloDomeCamera*>(domeCameraClassDesc.Create(FALSE))); }

// A dependent of the camera that records the change messages it gets.
class Watcher : public ReferenceTarget {
 public:
  // One reference slot: ReplaceReference(0, camera) makes the watcher a dependent of the camera,
  // so the camera's NotifyDependents reaches NotifyRefChanged below.
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return watched; }
  void SetReference(int, RefTargetHandle target) override { watched = target; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message, BOOL) override {
    messages.push_back({part, message});
    return REF_SUCCEED;
  }
  RefTargetHandle watched = nullptr;
  std::vector<std::pair<PartID, RefMessage>> messages;
};

class DomeCameraTest : public testing::Test {
 protected:
  // ClearRecords empties what HostControl has recorded, which is why the roll-out test can expect
  // exactly one roll-out.
  void SetUp() override {
    DllMain(ModuleOfAddress(&domeCameraClassDesc), DLL_PROCESS_ATTACH, nullptr);
    HostControl::ClearRecords();
  }
};

// LibClassDesc(1) and LibClassDesc(-1) fall outside the one-entry class table and must give null
// rather than read past it.
TEST_F(DomeCameraTest, TheLibraryOffersOneCameraClass) {
  EXPECT_STREQ(LibDescription(), "Kelo SDK KeloDomeCamera example");
  EXPECT_EQ(LibNumberClasses(), 1);
  EXPECT_EQ(LibClassDesc(0), &domeCameraClassDesc);
  EXPECT_EQ(LibClassDesc(1), nullptr);
  EXPECT_EQ(LibClassDesc(-1), nullptr);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  EXPECT_EQ(domeCameraClassDesc.IsPublic(), 1);
  EXPECT_STREQ(domeCameraClassDesc.ClassName(), "KeloDomeCamera");
  EXPECT_STREQ(domeCameraClassDesc.InternalName(), "KeloDomeCamera");
  EXPECT_STREQ(domeCameraClassDesc.Category(), "Kelo");
  EXPECT_EQ(domeCameraClassDesc.SuperClassID(), 0x20u);
  EXPECT_EQ(domeCameraClassDesc.ClassID(), Class_ID(0x1d04418d, 0x4e486c84));
}

// The block: its name, parameters, defaults and the controls numbered from the library's counter.
TEST_F(DomeCameraTest, TheBlockHoldsTheFlipsAndTheFieldOfView) {
  // GetParamBlockByID matches 0 because the descriptor's first argument gives the block the ID 0;
  // any other ID gives null.
  CameraPtr camera = newCamera();
  IParamBlock2* block = camera->GetParamBlock(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(camera->GetReference(0), block);
  EXPECT_EQ(camera->GetParamBlockByID(0), block);
  EXPECT_EQ(camera->GetParamBlockByID(1), nullptr);
  EXPECT_EQ(block->GetInt(pb_flip_x), 0);
  EXPECT_EQ(block->GetInt(pb_flip_y), 0);
  EXPECT_FLOAT_EQ(block->GetFloat(pb_fov), 0.785398f);
  ParamBlockDesc2& desc = domeCameraParamBlockDesc();
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  EXPECT_EQ(desc.int_name, "KeloDomeCamera Parameters");
  EXPECT_EQ(desc.ref_no, 0);
  // Indexed by the enum values 0, 1 and 2: each checkbox takes one control id and the spinner
  // takes two, handed out in declaration order, so the ids run 100, 101, 102, 103.
  const std::vector<int> controls[] = {{100}, {101}, {102, 103}};
  for (ParamID id : {pb_flip_x, pb_flip_y, pb_fov}) {
    ASSERT_NE(desc.GetParamDef(id), nullptr);
    EXPECT_EQ(desc.GetParamDef(id)->ui.controlIds, controls[id]) << id;
  }
  EXPECT_EQ(desc.GetParamDef(pb_fov)->type, TYPE_ANGLE);
  EXPECT_EQ(desc.GetParamDef(pb_fov)->ui.scale, SPIN_AUTOSCALE);
  EXPECT_EQ(camera->NumSubs(), 1);
  EXPECT_EQ(camera->SubAnim(0), block);
  EXPECT_EQ(camera->SubAnim(1), nullptr);
  EXPECT_EQ(std::string(camera->SubAnimName(0)), "KeloDomeCamera Parameters");
  EXPECT_EQ(std::string(camera->SubAnimName(1)), "<?}");
}

// 0x2072003 is kRendererCameraInterface: the camera returns its own KeloCamera base, and
// ReleaseInterface does nothing for it. Any other id, 0x2072004 here, goes to GenCamera, which
// answers null.
TEST_F(DomeCameraTest, TheRendererGetsTheCameraPartItself) {
  CameraPtr camera = newCamera();
  void* part = camera->GetInterface(0x2072003);
  EXPECT_EQ(part, static_cast<KUtils::KeloCamera*>(camera.get()));
  camera->ReleaseInterface(0x2072003, part);
  EXPECT_EQ(camera->GetInterface(0x2072004), nullptr);
  EXPECT_EQ(camera->SuperClassID(), 0x20u);
  EXPECT_EQ(camera->Eval(0).obj, camera.get());
  MSTR name;
  camera->GetClassName(name);
  EXPECT_EQ(std::string(name), "KeloDomeCamera");
  camera->InitNodeName(name);
  EXPECT_EQ(std::string(name), "KeloDomeCamera");
  EXPECT_STREQ(camera->GetObjectName(), "KeloDomeCamera");
}

// The camera state and the clip and range queries agree: no manual clip, near 0, far 1e6, target at 100.
TEST_F(DomeCameraTest, TheCameraStateAgreesWithTheQueries) {
  // SetFOV writes the block, and EvalCameraState reads it back through GetFOV; every other state
  // field is fixed, matching the clip, range and target queries. A null state returns REF_FAIL.
  CameraPtr camera = newCamera();
  camera->SetFOV(0, 3.0f);
  Interval valid = FOREVER;
  CameraState state;
  EXPECT_EQ(camera->EvalCameraState(0, valid, &state), REF_SUCCEED);
  EXPECT_FALSE(state.isOrtho);
  EXPECT_FLOAT_EQ(state.fov, 3.0f);
  EXPECT_EQ(state.tdist, 100.0f);
  EXPECT_FALSE(state.manualClip);
  EXPECT_FALSE(state.horzLine);
  EXPECT_EQ(state.hither, camera->GetClipDist(0, CAM_HITHER_CLIP, valid));
  EXPECT_EQ(state.yon, camera->GetClipDist(0, CAM_YON_CLIP, valid));
  EXPECT_EQ(state.hither, 0.0f);
  EXPECT_EQ(state.yon, 1e6f);
  EXPECT_EQ(state.nearRange, camera->GetEnvRange(0, ENV_NEAR_RANGE, valid));
  EXPECT_EQ(state.farRange, camera->GetEnvRange(0, ENV_FAR_RANGE, valid));
  EXPECT_EQ(camera->GetTDist(0, valid), 100.0f);
  EXPECT_FLOAT_EQ(camera->GetFOV(0, valid), 3.0f);
  EXPECT_EQ(camera->IsOrtho(), FALSE);
  EXPECT_EQ(camera->GetManualClip(), 0);
  EXPECT_EQ(camera->EvalCameraState(0, valid, nullptr), REF_FAIL);
  // NewCamera ignores its type argument and returns a new camera that the caller must free with
  // DeleteThis.
  GenCamera* another = camera->NewCamera(0);
  ASSERT_NE(another, nullptr);
  EXPECT_EQ(another->ClassID(), camera->ClassID());
  another->DeleteThis();
}

// A controller on the field of view animates it: the camera state follows it, valid at the instant.
TEST_F(DomeCameraTest, TheFieldOfViewControllerAnimatesTheView) {
  // The controller gives base + rate * t, so at t = 50 the view is 1.0 + 0.01 * 50 = 1.5, valid
  // only at that instant. SetFOV(100, 2.5) goes through the controller, which moves its base to
  // 2.5 - 0.01 * 100 = 1.5. With the controller removed, GetFOV reads the block's own value again,
  // still the default 0.785398.
  CameraPtr camera = newCamera();
  EXPECT_EQ(camera->GetFOVControl(), nullptr);
  auto* control = new LinearFloatControl;
  control->base = 1.0f;
  control->rate = 0.01f;
  EXPECT_EQ(camera->SetFOVControl(control), TRUE);
  EXPECT_EQ(camera->GetFOVControl(), control);
  EXPECT_FLOAT_EQ(control->base, 1.0f) << "the controller keeps its own values";
  Interval valid = FOREVER;
  CameraState state;
  camera->EvalCameraState(50, valid, &state);
  EXPECT_FLOAT_EQ(state.fov, 1.5f);
  EXPECT_EQ(valid, Interval(50, 50));
  camera->SetFOV(100, 2.5f);
  EXPECT_FLOAT_EQ(control->base, 1.5f) << "the field of view is set through the controller";
  EXPECT_EQ(camera->SetFOVControl(nullptr), TRUE);
  EXPECT_EQ(camera->GetFOVControl(), nullptr);
  EXPECT_FLOAT_EQ(camera->GetFOV(50, valid), 0.785398f);
}

// Only the block's change message reaches the camera's dependents, and it refreshes the block's roll-out.
TEST_F(DomeCameraTest, OnlyTheBlocksChangeMessageIsPassedOn) {
  // The message 0x21 and a null target are both dropped by the camera's filter, so neither reaches
  // the watcher or the UI. Setting a value on the block sends REFMSG_CHANGE from the block itself,
  // which invalidates its roll-out and is forwarded with the parts 0x800037ff; std::find is used
  // because the watcher may get other messages too.
  CameraPtr camera = newCamera();
  auto* watcher = new Watcher;
  watcher->ReplaceReference(0, camera.get());
  IParamBlock2* block = camera->GetParamBlock(0);
  PartID part = PART_ALL;
  camera->NotifyRefChanged(FOREVER, block, part, 0x21, TRUE);
  camera->NotifyRefChanged(FOREVER, nullptr, part, REFMSG_CHANGE, TRUE);
  EXPECT_TRUE(watcher->messages.empty());
  EXPECT_TRUE(HostControl::InvalidateUICalls().empty());
  block->SetValue(pb_flip_y, 0, TRUE);
  const std::pair<PartID, RefMessage> change{0x800037ff, REFMSG_CHANGE};
  EXPECT_NE(std::find(watcher->messages.begin(), watcher->messages.end(), change), watcher->messages.end());
  ASSERT_FALSE(HostControl::InvalidateUICalls().empty());
  EXPECT_EQ(HostControl::InvalidateUICalls().back().blockDesc, block->GetDesc());
  // The watcher drops its reference to the camera before it is deleted, while the camera itself
  // still lives in its CameraPtr.
  watcher->ReplaceReference(0, nullptr, FALSE);
  watcher->DeleteThis();
}

// Clone builds a new camera with its own default block, then ReplaceReference swaps in remap's
// copy of the original block, so the copy's block is a different object with the same fov, 2.5.
TEST_F(DomeCameraTest, ACloneHasACopyOfTheBlock) {
  CameraPtr camera = newCamera();
  camera->GetParamBlock(0)->SetValue(pb_fov, 0, 2.5f);
  RemapDir remap;
  CameraPtr copy(static_cast<KeloDomeCamera*>(camera->Clone(remap)));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetParamBlock(0), nullptr);
  EXPECT_NE(copy->GetParamBlock(0), camera->GetParamBlock(0));
  EXPECT_FLOAT_EQ(copy->GetParamBlock(0)->GetFloat(pb_fov), 2.5f);
}

// BeginEditParams generates a dialog template from the block and opens map 0 in the standard
// roll-out category (recorded as 4000) with no dialog procedure. EndEditParams destroys the map,
// which closes the roll-out and clears paramMap.
TEST_F(DomeCameraTest, EditingOpensTheGeneratedRollout) {
  CameraPtr camera = newCamera();
  camera->BeginEditParams(nullptr, 0, nullptr);
  ASSERT_NE(camera->paramMap(), nullptr);
  const std::vector<HostControl::Rollout> rollouts = HostControl::Rollouts();
  ASSERT_EQ(rollouts.size(), 1u);
  EXPECT_TRUE(rollouts[0].open);
  EXPECT_EQ(rollouts[0].title, "KeloDomeCamera Parameters");
  EXPECT_EQ(rollouts[0].category, 4000);
  EXPECT_EQ(rollouts[0].mapId, 0);
  EXPECT_TRUE(rollouts[0].hadTemplate);
  EXPECT_EQ(rollouts[0].dialogProc, nullptr);
  camera->EndEditParams(nullptr, 0, nullptr);
  EXPECT_EQ(camera->paramMap(), nullptr);
  EXPECT_FALSE(HostControl::Rollouts()[0].open);
}

// The icon: a box body and a lens, turned half a turn about X so that the lens points along -Z.
TEST_F(DomeCameraTest, TheIconMeshIsTheCameraShape) {
  // Corner i of a group has x, y, z positive for bits 1, 2, 4, then y and z are negated. Vertex 0
  // is (-6.4, -6.4, -5) before the turn, so (-6.4, 6.4, 5) after it; vertex 15 is lens corner 3,
  // (5.12, 5.12, 11.4), so (5.12, -5.12, -11.4). Face 13 gets group 1 << ((13 % 12) / 2) = 1, face
  // 23 gets 1 << 5 = 32. The same address on a second call shows the mesh is built only once.
  const Mesh& icon = domeCameraIconMesh();
  ASSERT_EQ(icon.getNumVerts(), 16);
  ASSERT_EQ(icon.getNumFaces(), 24);
  EXPECT_EQ(icon.getVert(0), Point3(-6.4f, 6.4f, 5.0f));
  EXPECT_EQ(icon.getVert(7), Point3(6.4f, -6.4f, -5.0f));
  EXPECT_EQ(icon.getVert(8), Point3(-3.2f, 3.2f, -5.0f));
  EXPECT_EQ(icon.getVert(15), Point3(5.12f, -5.12f, -11.4f));
  const Box3 box = icon.getBoundingBox();
  EXPECT_EQ(box.pmin.z, -11.4f);
  EXPECT_EQ(box.pmax.z, 5.0f);
  EXPECT_EQ(icon.faces[0].v[2], 3u);
  EXPECT_EQ(icon.faces[13].smGroup, 1u);
  EXPECT_EQ(icon.faces[23].smGroup, 32u);
  for (const Face& face : icon.faces) {
    EXPECT_EQ(face.getEdgeVis(0), 1);
    EXPECT_EQ(face.getEdgeVis(1), 1);
    EXPECT_EQ(face.getEdgeVis(2), 0);
  }
  EXPECT_EQ(&icon, &domeCameraIconMesh());
}

}  // namespace
