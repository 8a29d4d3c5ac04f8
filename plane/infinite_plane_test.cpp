/*
 * Tests the plane object as the host sees it: its class descriptor and library exports, its
 * parameter block and answers to host queries, its bounding boxes, the render instances it makes
 * per node, and cloning. Each test builds its own plane and owns it through a deleter that calls
 * the object's own delete. The render-instance test checks that the object alone puts nothing in
 * the ray server.
 */
#include "plane/infinite_plane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/scene_file.h"
#include "plane/class_desc.h"
#include "plane/infinite_plane_instance.h"
#include "plugin/exports.h"

namespace {

using Plane = std::unique_ptr<InfinitePlane, DeleteThisDeleter>;

TEST(InfinitePlaneClassDesc, DescribesTheClassAndTheLibrary) {
  EXPECT_STREQ(infinitePlaneClassDesc.ClassName(), "KeloPlane");
  EXPECT_STREQ(infinitePlaneClassDesc.InternalName(), "KeloPlane");
  EXPECT_STREQ(infinitePlaneClassDesc.Category(), "Kelo");
  EXPECT_EQ(infinitePlaneClassDesc.SuperClassID(), SClass_ID(0x10));
  EXPECT_EQ(infinitePlaneClassDesc.ClassID(), Class_ID(0x628140f6, 0x3bdb0e0c));
  EXPECT_EQ(infinitePlaneClassDesc.IsPublic(), 1);
  EXPECT_EQ(LibNumberClasses(), 1);
  EXPECT_EQ(LibClassDesc(0), &infinitePlaneClassDesc);
  EXPECT_EQ(LibClassDesc(1), nullptr);
  EXPECT_EQ(LibClassDesc(-1), nullptr);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  ASSERT_TRUE(infinitePlaneParams.IsValid());
}

TEST(InfinitePlane, HasItsBlockAndAnswersTheHost) {
  // Create hands back the host's base type, so the pointer goes through Animatable before it
  // becomes an InfinitePlane.
  Plane plane(static_cast<InfinitePlane*>(static_cast<Animatable*>(infinitePlaneClassDesc.Create(FALSE))));
  ASSERT_NE(plane, nullptr);
  IParamBlock2* block = plane->GetParamBlock(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(plane->GetReference(0), block);
  EXPECT_EQ(plane->GetReference(1), nullptr);
  EXPECT_EQ(plane->SubAnim(0), block);
  EXPECT_EQ(plane->SubAnim(1), nullptr);
  EXPECT_EQ(plane->GetParamBlockByID(0), block);
  EXPECT_EQ(plane->GetParamBlockByID(1), nullptr);
  int iconText = 0;
  Interval valid = FOREVER;
  // A fresh block starts with the icon text switched on.
  ASSERT_TRUE(block->GetValue(pb_icon_text_on, 0, iconText, valid));
  EXPECT_EQ(iconText, 1);

  MSTR name;
  plane->GetClassName(name);
  EXPECT_STREQ(name.data(), "KeloPlane");
  EXPECT_EQ(plane->Eval(0).obj, plane.get());
  EXPECT_TRUE(plane->ObjectValidity(0).IsInfinite());
  EXPECT_EQ(plane->CanConvertToType(Class_ID(1, 0)), 0);
  EXPECT_EQ(plane->ConvertToType(0, Class_ID(1, 0)), nullptr);
  EXPECT_EQ(plane->DoOwnSelectHilite(), 1);

  // The renderer sees the plane through its render object alone: the render mesh is empty.
  View view;
  BOOL needDelete = TRUE;
  // needDelete comes back false, so the object keeps the mesh and the caller must not free it.
  Mesh* mesh = plane->GetRenderMesh(0, nullptr, view, needDelete);
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(needDelete);
  EXPECT_EQ(mesh->getNumFaces(), 0);
  // Only this one interface id answers, with the object seen as its render object; any other id
  // gives null.
  EXPECT_EQ(plane->GetInterface(0x20122002), static_cast<KUtils::KRenderObject*>(plane.get()));
  EXPECT_EQ(plane->GetInterface(ULONG(0x12345)), nullptr);

  Box3 box;
  plane->GetLocalBoundBox(0, nullptr, nullptr, box);
  // The local box spans 80 units across the plane and 40 above it, with its floor at the plane.
  EXPECT_EQ(box.pmin, Point3(-40, -40, 0));
  EXPECT_EQ(box.pmax, Point3(40, 40, 40));
  Matrix3 tm;
  tm.SetTrans(Point3(1, 2, 3));
  // The box is the local box moved by tm: (-40, -40, 0) plus (1, 2, 3) gives (-39, -38, 3).
  plane->GetDeformBBox(0, box, &tm, FALSE);
  EXPECT_EQ(box.pmin, Point3(-39, -38, 3));
  // With no transform the box comes back as the untransformed local box, not the moved one from
  // the call before.
  plane->GetDeformBBox(0, box, nullptr, FALSE);
  EXPECT_EQ(box.pmax, Point3(40, 40, 40));
}

TEST(InfinitePlane, MakesAndDeletesOneRenderInstancePerNode) {
  Plane plane(new InfinitePlane());
  KUtils::KeloCore core;
  INode node;
  node.SetObjectRef(plane.get());
  auto* renderObject = static_cast<KUtils::KRenderObject*>(plane->GetInterface(0x20122002));
  ObjectState state = node.EvalWorldState(0);
  // The node must hold the object for init to see it through its world state.
  ASSERT_EQ(renderObject->init(state, &node, &core), 1);
  // The render id 7 is passed through to the instance the object makes.
  KUtils::KRenderInstance* instance = renderObject->newRenderInstance(&node, &core, 7);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->inode, &node);
  EXPECT_EQ(instance->renderObject(), renderObject);
  EXPECT_EQ(instance->GetFaceNormal(0), Point3(0, 0, 1));
  instance->frameBegin(0, &core);
  ASSERT_NE(instance->mesh, nullptr);
  EXPECT_EQ(instance->mesh->getNumFaces(), 0);
  // The object hands the ray server nothing of its own: its instances place the plane.
  renderObject->compileGeometry(&core);
  core.getRayServer().build();
  KUtils::RayRecord ray;
  ray.origin = KUtils::TracePoint(0, 0, 5);
  ray.dir = KUtils::Vector(0, 0, -1);
  EXPECT_EQ(core.getRayServer().intersect(ray), 0);
  renderObject->deleteRenderInstance(instance);
  // Deleting a null instance must be accepted without effect.
  renderObject->deleteRenderInstance(nullptr);
}

TEST(InfinitePlane, CloneCopiesTheBlock) {
  Plane plane(new InfinitePlane());
  // The value is set to 0, the opposite of the default, so the copy can only read 0 if the clone
  // carried the value over.
  ASSERT_TRUE(plane->GetParamBlock(0)->SetValue(pb_icon_text_on, 0, 0));
  RemapDir remap;
  Plane copy(static_cast<InfinitePlane*>(plane->Clone(remap)));
  ASSERT_NE(copy, nullptr);
  // The copy gets a block of its own, not a shared one.
  ASSERT_NE(copy->GetParamBlock(0), plane->GetParamBlock(0));
  int iconText = 1;
  Interval valid = FOREVER;
  copy->GetParamBlock(0)->GetValue(pb_icon_text_on, 0, iconText, valid);
  EXPECT_EQ(iconText, 0);
}

}  // namespace
