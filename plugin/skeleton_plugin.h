// The host answers every skeleton class gives alike: one parameter block as reference 0, sub-animatables made of
// the block and the texture slots, the slots as sub-textures, base data saved in chunk 0x4000, and a change
// message from the block that empties the validity interval and refreshes the changed parameter's controls.
#pragma once

#include <hostsdk.h>

#include "plugin/base_data_io.h"
#include "plugin/one_block_references.h"
#include "plugin/texmap_slot.h"

// Derived: the plug-in class (default-constructible, for Clone); HostBase: the host class it extends (Mtl, Texmap).
template <class Derived, class HostBase>
class SkeletonPlugin : public OneBlockReferences<HostBase> {
 public:
  using OneBlockReferences<HostBase>::pblock;

  // The roll-out map that holds the texture buttons.
  static constexpr MapID kTexmapRollout = 4;

  SkeletonPlugin(ClassDesc2& classDesc, const TexmapSlotTable& slots) : classDesc_(classDesc), slots_(slots) {
    ivalid.SetEmpty();
  }

  Class_ID ClassID() override { return classDesc_.ClassID(); }
  SClass_ID SuperClassID() override { return classDesc_.SuperClassID(); }
  void GetClassName(TSTR& s) override { s = classDesc_.ClassName(); }
  void DeleteThis() override { delete this; }

  // Sub-animatable 0 is the block, the others are the texture slots (values inside the block, not references).
  int NumSubs() override { return slots_.count() + 1; }
  Animatable* SubAnim(int i) override {
    return i == 0 ? static_cast<Animatable*>(pblock) : GetSubTexmap(i - 1);
  }
  TSTR SubAnimName(int i) override { return i == 0 ? TSTR("Params") : TSTR(slots_.slotName(i - 1)); }

  int NumSubTexmaps() override { return slots_.count(); }
  Texmap* GetSubTexmap(int i) override { return slots_.texmap(pblock, i); }
  void SetSubTexmap(int i, Texmap* map) override { slots_.setTexmap(pblock, i, map); }
  TSTR GetSubTexmapSlotName(int i) override { return TSTR(slots_.slotName(i)); }

  IOResult Save(ISave* isave) override { return saveBaseData(*this, isave); }
  IOResult Load(ILoad* iload) override { return loadBaseData(*this, iload); }

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override {
    if (message != REFMSG_CHANGE) return REF_SUCCEED;
    ivalid.SetEmpty();
    if (target != pblock) return REF_SUCCEED;
    const ParamID changed = pblock->LastNotifyParamID();
    IParamMap2* texmapMap = pblock->GetMap(kTexmapRollout);
    if (texmapMap && slots_.rowOfTexmap(changed) >= 0) texmapMap->Invalidate(changed, 0);
    classDesc_.InvalidateUI(pblock->GetDesc(), changed, -1);
    parameterChanged(changed);
    return REF_SUCCEED;
  }

  // A new instance with this one's base data and references and a copy of its block.
  RefTargetHandle Clone(RemapDir& remap) override {
    Derived* copy = new Derived();
    *static_cast<MtlBase*>(copy) = *static_cast<MtlBase*>(this);
    this->BaseClone(this, copy, remap);
    copy->ReplaceReference(0, remap.CloneRef(pblock));
    // The copy caches nothing yet: its validity intervals are empty from its construction.
    return copy;
  }

 protected:
  // A parameter of the block changed (after the validity interval and the controls were refreshed).
  virtual void parameterChanged(ParamID) {}

  ClassDesc2& classDesc() const { return classDesc_; }
  const TexmapSlotTable& slots() const { return slots_; }

  // Validity of the values the class caches at Update; empty when they must be read again.
  Interval ivalid;

 private:
  ClassDesc2& classDesc_;
  const TexmapSlotTable& slots_;
};
