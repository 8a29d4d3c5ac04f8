/*
 * Tests nodes. Handles and names find only live nodes, and attaching moves a child between parents
 * but refuses cycles. A look-at controller aims its node while a default controller copied from it
 * holds still, and a deleted target is forgotten.
 */
#include "host/node.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/control.h"

TEST(INode, HandlesNameLiveNodesOnly) {
  auto first = std::make_unique<INode>();
  INode second;
  first->SetName("first");
  EXPECT_NE(first->GetHandle(), second.GetHandle());
  EXPECT_EQ(GetINodeByHandle(second.GetHandle()), &second);
  EXPECT_EQ(GetINodeByName("first"), first.get());
  const ULONG gone = first->GetHandle();
  first.reset();
  EXPECT_EQ(GetINodeByHandle(gone), nullptr);
  EXPECT_EQ(GetINodeByName("first"), nullptr);
}

TEST(INode, ChildrenMoveBetweenParentsAndNoCycleForms) {
  INode root, a, b;
  root.AttachChild(&a);
  root.AttachChild(&b);
  EXPECT_EQ(root.NumberOfChildren(), 2);
  EXPECT_EQ(root.GetChildNode(1), &b);
  // Attaching b under a also takes it out of root's children.
  a.AttachChild(&b);
  EXPECT_EQ(root.NumberOfChildren(), 1);
  EXPECT_EQ(a.GetChildNode(0), &b);
  b.AttachChild(&root);  // root is b's ancestor
  // The refused attach adds nothing.
  EXPECT_EQ(b.NumberOfChildren(), 0);
  {
    INode child;
    b.AttachChild(&child);
    EXPECT_EQ(b.NumberOfChildren(), 1);
  }
  EXPECT_EQ(b.NumberOfChildren(), 0) << "a destroyed node leaves its parent";
}

namespace {

bool near(const Point3& a, const Point3& b) { return (a - b).Length() < 1e-5f; }

}  // namespace

// A look-at controller keeps the node where it was and turns its -z towards the target, x level, as the target
// moves; a default controller copied from it keeps the transform it had then.
TEST(INode, LookatControllerAimsAtTheTargetAndADefaultOneHoldsStill) {
  INode light, target;
  Matrix3 at;
  at.SetTrans(Point3(1, 2, 3));
  // Set before any controller exists, the transform is stored on the node; GetTMController then
  // seeds the default controller with it.
  light.SetNodeTM(0, at);
  EXPECT_EQ(light.GetTMController()->SuperClassID(), ULONG(CTRL_MATRIX3_CLASS_ID));
  EXPECT_TRUE(near(light.GetNodeTM(0).GetTrans(), Point3(1, 2, 3))) << "the first controller holds the transform";
  Control* lookat = CreateLookatControl();
  lookat->SetTarget(&target);
  // The copy takes over the light's current transform, which is why the position stays (1, 2, 3)
  // while the target moves.
  lookat->Copy(light.GetTMController());
  light.SetTMController(lookat);
  EXPECT_EQ(light.GetTarget(), &target);
  for (const Point3& where : {Point3(1, 2, -7), Point3(5, 2, 3), Point3(-3, 6, 1)}) {
    Matrix3 tm;
    tm.SetTrans(where);
    target.SetNodeTM(0, tm);
    const Matrix3 aimed = light.GetNodeTM(0);
    EXPECT_TRUE(near(aimed.GetTrans(), Point3(1, 2, 3)));
    // For example, a target at (1, 2, -7) lies straight down -z from (1, 2, 3), so local -z must
    // map to (0, 0, -1).
    EXPECT_TRUE(near(aimed.VectorTransform(Point3(0, 0, -1)), (where - Point3(1, 2, 3)).Normalize()));
    EXPECT_NEAR(aimed.GetRow(0).z, 0.0f, 1e-6f) << "x stays level";
    EXPECT_NEAR(aimed.GetRow(0).Length(), 1.0f, 1e-5f);
  }
  const Matrix3 last = light.GetNodeTM(0);
  Control* still = NewDefaultMatrix3Controller();
  still->Copy(light.GetTMController());
  light.SetTMController(still);  // the look-at goes: nothing holds it now
  Matrix3 moved;
  moved.SetTrans(Point3(9, 9, 9));
  target.SetNodeTM(0, moved);
  // Row 2 is the z axis; after the switch, a moved target must leave the orientation where it was.
  EXPECT_TRUE(near(light.GetNodeTM(0).GetRow(2), last.GetRow(2)));
  EXPECT_EQ(light.GetTarget(), nullptr);
}

TEST(INode, ADeletedTargetIsForgottenByTheNodesLookingAtIt) {
  INode light, bound;
  auto target = std::make_unique<INode>();
  Control* lookat = CreateLookatControl();
  lookat->SetTarget(target.get());
  light.SetTMController(lookat);
  bound.SetTarget(target.get());
  // Deleting the target clears both the look-at controller's target and the one set on the node
  // directly.
  target.reset();
  EXPECT_EQ(light.GetTarget(), nullptr);
  EXPECT_EQ(bound.GetTarget(), nullptr);
  // Evaluating after the delete must not touch the destroyed target.
  light.GetNodeTM(0);  // evaluates without the target
}
