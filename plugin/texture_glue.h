// What every texture of the suite answers the host alike: its identity from its class descriptor, the interface
// queries, the change message that empties its cache, Clone, Reset, Validity, base data in chunk 0x4000 and the
// G-buffer id handed to the shading context before each evaluation.
#pragma once

#include <hostsdk.h>

#include "plugin/base_data_io.h"

// The two interface ids the host asks a texture for and that it answers with itself.
constexpr ULONG kTextureSelfInterfaceA = 0x02F96F73;
constexpr ULONG kTextureSelfInterfaceB = 0x66B073EA;

// Derived: the texture class (default-constructible, for Clone). It brings its cache back to the state of a new
// texture in clearCache.
template <class Derived>
class TextureGlue : public Texmap {
 public:
  explicit TextureGlue(ClassDesc2& classDesc) : classDesc_(classDesc) { ivalid.SetEmpty(); }

  Class_ID ClassID() override { return classDesc_.ClassID(); }
  SClass_ID SuperClassID() override { return classDesc_.SuperClassID(); }
  void GetClassName(TSTR& s) override { s = classDesc_.ClassName(); }
  void DeleteThis() override { delete this; }

  using Texmap::GetInterface;
  void* GetInterface(ULONG id) override {
    if (id == I_SUBMAP) return static_cast<ISubMap*>(this);
    if (id == kTextureSelfInterfaceA || id == kTextureSelfInterfaceB) return this;
    return Texmap::GetInterface(id);
  }

  // A change empties the cache as well as its interval: a sub-texture the host replaced may be gone already, and
  // nothing may evaluate it before the next Update.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override {
    if (message != REFMSG_CHANGE) return REF_SUCCEED;
    ivalid.SetEmpty();
    derived().clearCache();
    IParamBlock2* block = GetParamBlock(0);
    if (block && target == block) classDesc_.InvalidateUI(block->GetDesc(), block->LastNotifyParamID(), -1);
    return REF_SUCCEED;
  }

  // A new texture with this one's base data and clones of its references.
  RefTargetHandle Clone(RemapDir& remap) override {
    Derived* copy = new Derived();
    *static_cast<MtlBase*>(copy) = *static_cast<MtlBase*>(this);
    BaseClone(this, copy, remap);
    for (int i = 0; i < NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    copy->ivalid.SetEmpty();
    return copy;
  }

  void Reset() override {
    ivalid.SetEmpty();
    classDesc_.Reset(this, TRUE, TRUE);
  }

  Interval Validity(TimeValue t) override {
    Interval scratch = FOREVER;
    Update(t, scratch);
    return ivalid;
  }

  IOResult Save(ISave* isave) override { return saveBaseData(*this, isave); }
  IOResult Load(ILoad* iload) override { return loadBaseData(*this, iload); }

 protected:
  // Before an evaluation: the texture's own G-buffer id, when it has one, marks the shaded point.
  void handOnGBufferId(ShadeContext& sc) const {
    if (const ULONG id = GetGBufID()) sc.SetGBufferID(static_cast<int>(id));
  }

  ClassDesc2& classDesc() const { return classDesc_; }

  // Validity of the cache; empty when it must be read again.
  Interval ivalid;

 private:
  Derived& derived() { return static_cast<Derived&>(*this); }
  ClassDesc2& classDesc_;
};
