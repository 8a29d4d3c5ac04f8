/*
 * Exercises ReferenceMaker and ReferenceTarget through Node, a target that is also a maker with a
 * fixed number of slots and that records every change message it hears. The tests cover how
 * holding and releasing a reference keeps a target alive or deletes it as an orphan, how a
 * reference that would close a loop is refused, how a deleted target tells and then leaves its
 * makers, how change messages travel up the chain, and how RemapDir clones a shared target once.
 * Nodes are deleted through DeleteThis, either by a maker releasing them or by NodePtr's deleter.
 */
#include "host/reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A target that counts its destruction and records the messages it receives.
class Node : public ReferenceTarget {
 public:
  // All slots start empty; `destroyed` is optional and shared by the nodes whose deletions a test
  // counts.
  explicit Node(int slots, int* destroyed = nullptr) : refs(static_cast<size_t>(slots), nullptr), destroyed(destroyed) {}
  // The counter rises only when deletion really runs, so a test can tell a release that deleted
  // from one that did not.
  ~Node() override {
    if (destroyed) ++*destroyed;
  }
  int NumRefs() override { return static_cast<int>(refs.size()); }
  RefTargetHandle GetReference(int i) override { return refs[static_cast<size_t>(i)]; }
  // ReplaceReference calls this after updating the base class's record, and a dying target calls
  // it with null, so `refs` mirrors what the base class holds.
  void SetReference(int i, RefTargetHandle target) override { refs[static_cast<size_t>(i)] = target; }
  // Every message is logged; the node may drop a deleted target from its slots, and it returns
  // `answer` so a test can stop propagation.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override {
    messages.push_back({target, message});
    if (message == REFMSG_TARGET_DELETED && letGoOfDeleted)
      for (int i = 0; i < NumRefs(); ++i)
        if (refs[static_cast<size_t>(i)] == target) ReplaceReference(i, nullptr);
    return answer;
  }
  BOOL IsOwnedByReferences() override { return ownedByReferences; }
  // The copy shares the counter, and each slot goes through remap.CloneRef, so a target held in
  // two slots is cloned once and shared by the copy.
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new Node(NumRefs(), destroyed);
    for (int i = 0; i < NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(refs[static_cast<size_t>(i)]));
    return copy;
  }

  std::vector<RefTargetHandle> refs;
  std::vector<std::pair<RefTargetHandle, RefMessage>> messages;
  RefResult answer = REF_SUCCEED;
  bool letGoOfDeleted = false;
  // TRUE lets Release delete the node once its last dependent entry is gone.
  BOOL ownedByReferences = TRUE;
  int* destroyed;
};

using NodePtr = std::unique_ptr<Node, void (*)(Node*)>;
// The deleter calls DeleteThis rather than delete, taking the same path as a deletion triggered
// through references.
NodePtr makeNode(int slots, int* destroyed = nullptr) {
  return NodePtr(new Node(slots, destroyed), [](Node* n) { n->DeleteThis(); });
}

TEST(References, ATargetLivesWhileReferenced) {
  int destroyed = 0;
  {
    NodePtr maker = makeNode(2);
    // Plain new: from here on the maker's reference owns the target.
    Node* target = new Node(0, &destroyed);
    EXPECT_EQ(maker->ReplaceReference(0, target), REF_SUCCEED);
    EXPECT_EQ(maker->GetReference(0), target);
    EXPECT_EQ(target->NumDependents(), 1);
    EXPECT_EQ(target->GetDependent(0), maker.get());
    // Held twice, released once: still alive.
    maker->ReplaceReference(1, target);
    maker->ReplaceReference(1, nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(target->NumDependents(), 1);
    // Replaced: the orphan is deleted.
    maker->ReplaceReference(0, new Node(0, &destroyed));
    EXPECT_EQ(destroyed, 1);
  }
  // The replacement node is released when the maker dies, bringing the count to 2.
  EXPECT_EQ(destroyed, 2) << "the maker's destruction releases what it holds";
}

TEST(References, ReplaceKeepsTheOldTargetWhenAsked) {
  int destroyed = 0;
  NodePtr maker = makeNode(1);
  NodePtr kept = makeNode(0, &destroyed);
  maker->ReplaceReference(0, kept.get());
  // With FALSE the released target survives even though no maker holds it; NodePtr deletes it at
  // the end.
  maker->ReplaceReference(0, nullptr, FALSE);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(maker->GetReference(0), nullptr);
  // Slot 5 is out of range for a one-slot maker, so the call fails before changing anything.
  EXPECT_EQ(maker->ReplaceReference(5, kept.get()), REF_FAIL) << "no such slot";
}

// A maker that would end up among its own references is refused, at any depth; a target shared along two paths
// (no loop) is not.
TEST(References, ALoopIsRefused) {
  NodePtr a = makeNode(2);
  // b and c are owned only through references: a holds b, which holds c.
  Node* b = new Node(2);
  Node* c = new Node(1);
  ASSERT_EQ(a->ReplaceReference(0, b), REF_SUCCEED);
  ASSERT_EQ(b->ReplaceReference(0, c), REF_SUCCEED);
  EXPECT_EQ(a->ReplaceReference(1, a.get()), REF_FAIL) << "itself";
  // Reaches walks from the proposed target through everything it holds: a, then b, then c, which
  // equals the maker c.
  EXPECT_EQ(c->ReplaceReference(0, a.get()), REF_FAIL) << "through two levels";
  EXPECT_EQ(b->ReplaceReference(1, a.get()), REF_FAIL) << "through one level";
  // A refused call leaves the slot empty and adds no dependent entry to a.
  EXPECT_EQ(c->GetReference(0), nullptr);
  EXPECT_EQ(a->NumDependents(), 0);
  // c holds nothing, so it cannot reach a; being held by both b and a gives it two dependents.
  EXPECT_EQ(a->ReplaceReference(1, c), REF_SUCCEED) << "c held twice is no loop";
  EXPECT_EQ(c->NumDependents(), 2);
}

// Each maker hears once that a target it holds is deleted, while it still holds it; one that lets go of it then
// does not delete it again, and one that does nothing forgets it all the same.
TEST(References, ADeletedTargetTellsAndLeavesItsMakers) {
  NodePtr a = makeNode(2);
  NodePtr b = makeNode(1);
  int destroyed = 0;
  Node* shared = new Node(0, &destroyed);
  a->ReplaceReference(0, shared);
  // a holds the same target in two slots, yet it should be told of the deletion once.
  a->ReplaceReference(1, shared);
  b->ReplaceReference(0, shared);
  // b lets go inside its handler, which must not delete `shared` again: the count stays at 1.
  b->letGoOfDeleted = true;
  shared->DeleteThis();
  EXPECT_EQ(destroyed, 1);
  for (Node* maker : {a.get(), b.get()}) {
    ASSERT_EQ(maker->messages.size(), 1u);
    EXPECT_EQ(maker->messages[0].first, shared);
    EXPECT_EQ(maker->messages[0].second, REFMSG_TARGET_DELETED);
  }
  // a did nothing, yet the destructor's second pass cleared both of its slots through
  // SetReference.
  EXPECT_EQ(a->GetReference(0), nullptr);
  EXPECT_EQ(a->GetReference(1), nullptr);
  EXPECT_EQ(b->GetReference(0), nullptr);
}

// A target that lives apart from its makers (a scene node) outlives its last reference, whether replaced or
// released with its maker.
TEST(References, ATargetOwnedElsewhereOutlivesItsReferences) {
  int destroyed = 0;
  NodePtr apart = makeNode(0, &destroyed);
  // With FALSE, Release never deletes the node, however many references go.
  apart->ownedByReferences = FALSE;
  {
    NodePtr maker = makeNode(1);
    maker->ReplaceReference(0, apart.get());
    maker->ReplaceReference(0, nullptr);
    // The maker then dies still holding it; releasing its held references must leave the node
    // alive.
    maker->ReplaceReference(0, apart.get());
  }
  EXPECT_EQ(destroyed, 0);
  // Every dependent entry was dropped, though the node itself lives on.
  EXPECT_EQ(apart->NumDependents(), 0);
}

TEST(References, ChangeMessagesReachDependentsAndPassOn) {
  NodePtr top = makeNode(1);
  Node* middle = new Node(1);
  Node* leaf = new Node(0);
  top->ReplaceReference(0, middle);
  middle->ReplaceReference(0, leaf);

  // Propagation is on here, as the FALSE passed explicitly further down shows.
  leaf->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  ASSERT_EQ(middle->messages.size(), 1u);
  EXPECT_EQ(middle->messages[0].first, leaf);
  EXPECT_EQ(middle->messages[0].second, REFMSG_CHANGE);
  ASSERT_EQ(top->messages.size(), 1u);
  // The middle node passes the message on as its own change, so top sees middle as the target, not
  // leaf.
  EXPECT_EQ(top->messages[0].first, middle) << "passed on with the middle object as target";

  // REF_STOP from middle keeps the message from travelling beyond middle.
  middle->answer = REF_STOP;
  leaf->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(top->messages.size(), 1u) << "REF_STOP ends the propagation";
  middle->answer = REF_SUCCEED;
  leaf->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, FALSE);
  EXPECT_EQ(top->messages.size(), 1u) << "no propagation asked";
  // Middle hears the message on each of the three calls whatever happens beyond it.
  EXPECT_EQ(middle->messages.size(), 3u);
}

TEST(RemapDir, ClonesASharedTargetOnce) {
  NodePtr original = makeNode(2);
  Node* shared = new Node(0);
  original->ReplaceReference(0, shared);
  original->ReplaceReference(1, shared);
  RemapDir remap;
  // Cloning the original clones `shared` for slot 0; slot 1's CloneRef finds that clone in the map
  // instead of making another.
  NodePtr copy(static_cast<Node*>(remap.CloneRef(original.get())), [](Node* n) { n->DeleteThis(); });
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetReference(0), shared);
  EXPECT_EQ(copy->GetReference(0), copy->GetReference(1));
  EXPECT_EQ(remap.CloneRef(nullptr), nullptr);
  // The original was entered in the map, so asking again returns the existing copy.
  EXPECT_EQ(remap.CloneRef(original.get()), copy.get()) << "asked again, the same clone";
}

}  // namespace
