// A node of the host's scene: a named object with its transform and material.
#pragma once

#include <string>
#include <vector>

#include "host/matrix3.h"
#include "host/host_types.h"
#include "host/object.h"

class Control;
class Mtl;

// Super class id of scene nodes.
#define BASENODE_CLASS_ID 0x00000001

// A node is a reference target as the host's are: parameter blocks hold node parameters as references, so they
// forget a node that is deleted and hear when its transform changes. The scene, not its makers, owns a node; the
// stand-in's node does not own its object. Its one reference is its transform controller, made on first use; a
// change of it goes on to the node's dependents.
class INode : public ReferenceTarget {
 public:
  // Every node has a handle of its own for its lifetime, by which scene files name it.
  INode();
  ~INode() override;
  INode(const INode&) = delete;
  INode& operator=(const INode&) = delete;

  SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  BOOL IsOwnedByReferences() override { return FALSE; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;

  ULONG GetHandle() const { return handle_; }
  // The node this one looks at: the one bound to it, else its look-at controller's target; null when none.
  INode* GetTarget() const;
  void SetTarget(INode* target) { target_ = target; }
  // Whether the node is a target that another looks at.
  BOOL IsTarget() const { return isTarget_; }
  void SetIsTarget(BOOL on) { isTarget_ = on ? TRUE : FALSE; }
  // What gives the node its transform: at first a default controller holding the transform the node had; a new
  // one replaces the old (deleted when nothing else holds it).
  Control* GetTMController();
  void SetTMController(Control* control);
  // The scene hierarchy: a node's children, last attached last.
  int NumberOfChildren() const { return int(children_.size()); }
  INode* GetChildNode(int i) const { return i >= 0 && i < NumberOfChildren() ? children_[size_t(i)] : nullptr; }
  // Makes the node a child of this one (detaching it from its former parent).
  void AttachChild(INode* child);

  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }
  // Object to world (the stand-in has no space warps and no pivot offset: all three transforms are one). Its
  // transforms are not animated: they hold forever and leave a validity interval as it is.
  Matrix3 GetNodeTM(TimeValue t, Interval* /*valid*/ = nullptr) const;
  Matrix3 GetObjectTM(TimeValue t) const { return GetNodeTM(t); }
  Matrix3 GetObjTMAfterWSM(TimeValue t) const { return GetNodeTM(t); }
  void SetNodeTM(TimeValue t, const Matrix3& tm);
  Object* GetObjectRef() const { return object_; }
  void SetObjectRef(Object* object) { object_ = object; }
  // The object's state at t (the stand-in has no modifiers or space warps: the object itself evaluated).
  ObjectState EvalWorldState(TimeValue t) const { return object_ ? object_->Eval(t) : ObjectState(); }
  Mtl* GetMtl() const { return material_; }
  void SetMtl(Mtl* material) { material_ = material; }
  int GetGBufID() const { return gbufferId_; }
  void SetGBufID(int id) { gbufferId_ = id; }
  // How the viewports show the node: its wire colour (0x00BBGGRR), selected, frozen, shown as a dependent (the
  // headless host shows no node as one).
  DWORD GetWireColor() const { return wireColor_; }
  void SetWireColor(DWORD color) { wireColor_ = color; }
  int Selected() const { return selected_; }
  void SetSelected(int on) { selected_ = on; }
  int IsFrozen() const { return frozen_; }
  void SetFrozen(int on) { frozen_ = on; }
  int Dependent() const { return 0; }

 private:
  DWORD wireColor_ = 0;
  int selected_ = 0, frozen_ = 0;
  std::string name_;
  Matrix3 transform_;
  Object* object_ = nullptr;      // not owned
  Mtl* material_ = nullptr;       // not owned
  int gbufferId_ = 0;
  ULONG handle_;
  INode* target_ = nullptr;  // not owned
  BOOL isTarget_ = FALSE;
  Control* tmControl_ = nullptr;  // reference 0
  INode* parent_ = nullptr;
  std::vector<INode*> children_;  // not owned
};

// The dependents of a target one by one: the reference makers that hold it, then the nodes whose object it is.
class DependentIterator {
 public:
  explicit DependentIterator(ReferenceTarget* target);
  // The next dependent, null after the last.
  ReferenceMaker* Next();

 private:
  std::vector<ReferenceMaker*> dependents_;
  size_t next_ = 0;
};

// The live node with the handle or the name; null when there is none.
INode* GetINodeByHandle(ULONG handle);
INode* GetINodeByName(const char* name);
