#include "host/node.h"

#include <gtest/gtest.h>

#include <memory>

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
  a.AttachChild(&b);
  EXPECT_EQ(root.NumberOfChildren(), 1);
  EXPECT_EQ(b.GetParentNode(), &a);
  b.AttachChild(&root);  // root is b's ancestor
  EXPECT_EQ(root.GetParentNode(), nullptr);
  {
    INode child;
    b.AttachChild(&child);
    EXPECT_EQ(b.NumberOfChildren(), 1);
  }
  EXPECT_EQ(b.NumberOfChildren(), 0) << "a destroyed node leaves its parent";
}
