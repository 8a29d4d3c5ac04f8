// References between host objects: a maker holds targets; a target tells its dependents of changes.
//
// Lifetime: a target that loses its last dependent through ReplaceReference (or because its maker is
// destroyed) is deleted, as the host does with parameter blocks and sub-textures; a node is not, the scene owns it.
// A target deleted while held tells each maker holding it (REFMSG_TARGET_DELETED), then the makers forget it.
#pragma once

#include "host/animatable.h"
#include "host/interval.h"

#include <map>
#include <vector>

class ReferenceTarget;
class ISave;
class ILoad;
class RemapDir;
typedef ReferenceTarget* RefTargetHandle;

class ReferenceMaker : public Animatable {
 public:
  ReferenceMaker() = default;
  // Drops every reference this maker holds (targets left without dependents are deleted).
  ~ReferenceMaker() override;

  virtual int NumRefs() { return 0; }
  virtual RefTargetHandle GetReference(int) { return nullptr; }
  // Stores a target in reference slot i; the host calls it from ReplaceReference and scene loading.
  virtual void SetReference(int, RefTargetHandle) {}
  virtual BOOL IsRefTarget() { return FALSE; }

  // Makes `target` the maker's reference i: the old target loses this dependent (and is deleted when
  // none is left and deleteOld is set), the new one gains it. REF_FAIL, with nothing changed, for an index
  // outside NumRefs and for a target that is this maker or references it, directly or through others.
  RefResult ReplaceReference(int i, RefTargetHandle target, BOOL deleteOld = TRUE);
  // Drops every reference this maker holds.
  void DeleteAllRefsFromMe();

  // A target of this maker changed: interval of the change, the target, part and message.
  virtual RefResult NotifyRefChanged(const Interval& changeInterval, RefTargetHandle target, PartID& partId,
                                     RefMessage message, BOOL propagate) = 0;

  virtual IOResult Save(ISave*) { return IO_OK; }
  virtual IOResult Load(ILoad*) { return IO_OK; }

 private:
  friend class ReferenceTarget;
  // Whether `maker` is `target` or one of the targets it holds, directly or through others.
  static bool Reaches(ReferenceMaker* target, const ReferenceMaker* maker);
  // Drops this maker from the target's dependents and deletes the target when that was its last one, unless it
  // is being deleted already or outlives its references.
  void Release(ReferenceTarget* target, bool deleteOrphan);
  // The targets this maker holds, by reference index: kept here so that destruction can release
  // them without calling the derived class.
  std::map<int, ReferenceTarget*> heldReferences;
};

class ReferenceTarget : public ReferenceMaker {
 public:
  ReferenceTarget() = default;
  // Tells every dependent that still holds this target to forget it.
  ~ReferenceTarget() override;

  BOOL IsRefTarget() override { return TRUE; }
  // Whether the target lives only while something references it. Those that live apart from their makers (scene
  // nodes) are neither deleted with their last reference nor saved as a part of the objects that reference them.
  virtual BOOL IsOwnedByReferences() { return TRUE; }

  // Sends a message to every dependent; a dependent that is itself a target passes the change on
  // unless propagate is false or it answers REF_STOP.
  virtual RefResult NotifyDependents(const Interval& changeInterval, PartID partId, RefMessage message,
                                     BOOL propagate = TRUE);
  int NumDependents() const { return static_cast<int>(dependents.size()); }
  ReferenceMaker* GetDependent(int i) const {
    return i >= 0 && i < NumDependents() ? dependents[static_cast<size_t>(i)] : nullptr;
  }

  virtual ReferenceTarget* Clone(RemapDir&) { return nullptr; }
  // Copies what the host keeps for every target; nothing in this host.
  virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

 private:
  friend class ReferenceMaker;
  std::vector<ReferenceMaker*> dependents;  // one entry per held reference
  bool deleting = false;
};

// The map from originals to clones during one clone operation: a target referenced twice is cloned once.
class RemapDir {
 public:
  RemapDir() = default;
  RemapDir(const RemapDir&) = delete;
  RemapDir& operator=(const RemapDir&) = delete;
  virtual ~RemapDir() = default;
  virtual RefTargetHandle CloneRef(RefTargetHandle original);
  virtual RefTargetHandle FindMapping(RefTargetHandle original);
  virtual void AddEntry(RefTargetHandle original, RefTargetHandle clone);

 private:
  std::map<RefTargetHandle, RefTargetHandle> clones;
};
