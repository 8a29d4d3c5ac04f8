// References, their lifetime and change messages.
#include "host/reference.h"

#include <algorithm>
#include <set>

namespace {

// Removes one entry of `maker` from the target's dependents; answers whether the target is orphaned.
bool dropDependent(std::vector<ReferenceMaker*>& dependents, ReferenceMaker* maker) {
  auto it = std::find(dependents.begin(), dependents.end(), maker);
  if (it != dependents.end()) dependents.erase(it);
  return dependents.empty();
}

}  // namespace

ReferenceMaker::~ReferenceMaker() {
  // Release what this maker holds without calling the (already destroyed) derived class.
  std::map<int, ReferenceTarget*> held;
  held.swap(heldReferences);
  for (auto& [index, target] : held) Release(target, true);
}

void ReferenceMaker::Release(ReferenceTarget* target, bool deleteOrphan) {
  if (dropDependent(target->dependents, this) && deleteOrphan && !target->deleting && target->IsOwnedByReferences())
    target->DeleteThis();
}

bool ReferenceMaker::Reaches(ReferenceMaker* target, const ReferenceMaker* maker) {
  std::set<const ReferenceMaker*> seen;
  std::vector<ReferenceMaker*> open{target};
  while (!open.empty()) {
    ReferenceMaker* next = open.back();
    open.pop_back();
    if (next == maker) return true;
    if (!seen.insert(next).second) continue;
    for (const auto& entry : next->heldReferences) open.push_back(entry.second);
  }
  return false;
}

RefResult ReferenceMaker::ReplaceReference(int i, RefTargetHandle target, BOOL deleteOld) {
  if (i < 0 || i >= NumRefs()) return REF_FAIL;
  // A maker inside its own references (a texture made its own sub-texture) would be evaluated and updated
  // without end.
  if (target && Reaches(target, this)) return REF_FAIL;
  ReferenceTarget* old = nullptr;
  auto it = heldReferences.find(i);
  if (it != heldReferences.end()) old = it->second;
  if (old == target) return REF_SUCCEED;
  if (target) {
    target->dependents.push_back(this);
    heldReferences[i] = target;
  } else {
    heldReferences.erase(i);
  }
  SetReference(i, target);
  if (old) Release(old, deleteOld);
  return REF_SUCCEED;
}

void ReferenceMaker::DeleteAllRefsFromMe() {
  std::vector<int> indices;
  for (auto& entry : heldReferences) indices.push_back(entry.first);
  for (int i : indices) ReplaceReference(i, nullptr);
}

ReferenceTarget::~ReferenceTarget() {
  // Makers hear of the deletion while they still hold the target, so that they can tell which of their references
  // goes; one that lets go of it meanwhile does not delete it a second time.
  deleting = true;
  const std::vector<ReferenceMaker*> holding = dependents;
  std::vector<ReferenceMaker*> told;
  for (ReferenceMaker* maker : holding) {
    if (std::find(told.begin(), told.end(), maker) != told.end() ||
        std::find(dependents.begin(), dependents.end(), maker) == dependents.end())
      continue;
    told.push_back(maker);
    PartID part = PART_ALL;
    maker->NotifyRefChanged(FOREVER, this, part, REFMSG_TARGET_DELETED, FALSE);
  }
  // Makers that still hold this target forget it.
  std::vector<ReferenceMaker*> holders;
  holders.swap(dependents);
  for (ReferenceMaker* maker : holders) {
    for (auto it = maker->heldReferences.begin(); it != maker->heldReferences.end();) {
      if (it->second == this) {
        const int index = it->first;
        it = maker->heldReferences.erase(it);
        maker->SetReference(index, nullptr);
      } else {
        ++it;
      }
    }
  }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInterval, PartID partId, RefMessage message,
                                            BOOL propagate) {
  // A dependent may drop its reference while handling the message: walk a copy.
  const std::vector<ReferenceMaker*> current = dependents;
  for (ReferenceMaker* maker : current) {
    if (std::find(dependents.begin(), dependents.end(), maker) == dependents.end()) continue;
    PartID part = partId;
    const RefResult result = maker->NotifyRefChanged(changeInterval, this, part, message, propagate);
    if (result == REF_STOP || !propagate || !maker->IsRefTarget()) continue;
    static_cast<ReferenceTarget*>(maker)->NotifyDependents(changeInterval, part, message, propagate);
  }
  return REF_SUCCEED;
}

void ReferenceTarget::BaseClone(ReferenceTarget*, ReferenceTarget*, RemapDir&) {}

RefTargetHandle RemapDir::CloneRef(RefTargetHandle original) {
  if (original == nullptr) return nullptr;
  if (RefTargetHandle existing = FindMapping(original)) return existing;
  RefTargetHandle clone = original->Clone(*this);
  if (clone) AddEntry(original, clone);
  return clone;
}

RefTargetHandle RemapDir::FindMapping(RefTargetHandle original) {
  auto it = clones.find(original);
  return it == clones.end() ? nullptr : it->second;
}

void RemapDir::AddEntry(RefTargetHandle original, RefTargetHandle clone) { clones[original] = clone; }
