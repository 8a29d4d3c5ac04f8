// Nodes' handles, their registry and the scene hierarchy.
#include "host/node.h"

#include "host/control.h"

#include "excl_list_registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Every live node by its handle, guarded by one mutex. Handles start at 1 and only grow, so 0 is
// never a node's handle and no handle is reused.
struct Registry {
  std::mutex lock;
  std::map<ULONG, INode*> nodes;
  ULONG next = 1;
};

Registry& registry() {
  // A function-local static, so the registry is built on first use by any node.
  static Registry r;
  return r;
}

// Removes every occurrence of the child.
void detach(std::vector<INode*>& children, INode* child) {
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

}  // namespace

INode::INode() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  handle_ = r.next++;
  r.nodes[handle_] = this;
}

// Teardown order: leave the parent, orphan the children (they are not destroyed), then leave the
// registry. Other nodes are then scanned for references to this one.
INode::~INode() {
  if (parent_)
    detach(parent_->children_, this);
  for (INode* child : children_)
    child->parent_ = nullptr;
  std::vector<INode*> lookers;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.nodes.erase(handle_);
    // The other nodes are copied under the lock and examined after it is released, so the
    // controllers called below can use the registry again.
    for (const auto& entry : r.nodes)
      lookers.push_back(entry.second);
  }
  // Nodes that look at this one forget it.
  for (INode* node : lookers) {
    if (node->target_ == this)
      node->target_ = nullptr;
    if (node->tmControl_ && node->tmControl_->GetTarget() == this)
      node->tmControl_->SetTarget(nullptr);
  }
  forgetInExclusionLists(this);
}

// Reference 0, the transform controller, is the only one.
RefTargetHandle INode::GetReference(int i) { return i == 0 ? tmControl_ : nullptr; }

void INode::SetReference(int i, RefTargetHandle target) {
  if (i == 0)
    tmControl_ = static_cast<Control*>(target);
}

// A target set on the node itself wins over the controller's.
INode* INode::GetTarget() const {
  if (target_)
    return target_;
  return tmControl_ ? tmControl_->GetTarget() : nullptr;
}

Control* INode::GetTMController() {
  // Created on first request and seeded with the stored transform, so GetNodeTM answers the same
  // before and after.
  if (!tmControl_) {
    Control* control = NewDefaultMatrix3Controller();
    control->SetValue(0, &transform_);
    ReplaceReference(0, control);
  }
  return tmControl_;
}

void INode::SetTMController(Control* control) {
  if (control && control->SuperClassID() == CTRL_MATRIX3_CLASS_ID)
    ReplaceReference(0, control);
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval*) const {
  // Without a controller the stored transform is answered; the interval argument is ignored either
  // way.
  if (!tmControl_)
    return transform_;
  Matrix3 tm;
  Interval valid = FOREVER;
  tmControl_->GetValue(t, &tm, valid);
  return tm;
}

void INode::SetNodeTM(TimeValue t, const Matrix3& tm) {
  // Stored even when a controller exists, so the node keeps the last transform set on it.
  transform_ = tm;
  if (tmControl_) {
    // The controller tells the node, which passes the change on.
    Matrix3 value = tm;
    tmControl_->SetValue(t, &value);
  } else {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
}

void INode::AttachChild(INode* child) {
  if (!child || child == this)
    return;
  // A node cannot become a child of its own descendant.
  for (INode* up = parent_; up; up = up->parent_)
    if (up == child)
      return;
  if (child->parent_)
    detach(child->parent_->children_, child);
  child->parent_ = this;
  children_.push_back(child);
}

DependentIterator::DependentIterator(ReferenceTarget* target) {
  if (!target)
    return;
  // Reference dependents come first, then every registered node whose object reference is
  // `target`.
  for (int i = 0; i < target->NumDependents(); ++i)
    dependents_.push_back(target->GetDependent(i));
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (const auto& entry : r.nodes)
    if (entry.second->GetObjectRef() == target)
      dependents_.push_back(entry.second);
}

// Answers null once the list is used up.
ReferenceMaker* DependentIterator::Next() { return next_ < dependents_.size() ? dependents_[next_++] : nullptr; }

INode* GetINodeByHandle(ULONG handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto found = r.nodes.find(handle);
  return found == r.nodes.end() ? nullptr : found->second;
}

INode* GetINodeByName(const char* name) {
  if (!name)
    return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Scans in handle order, so the earliest-created live node with the name is answered.
  for (const auto& entry : r.nodes)
    if (std::strcmp(entry.second->GetName(), name) == 0)
      return entry.second;
  return nullptr;
}
