// Parameter blocks: one value per declared parameter; sub-textures, controllers and nodes held as references.
#include "host/paramblock.h"

#include "host/class_directory.h"
#include "host/control.h"
#include "host/iosave.h"
#include "host/macro_recorder.h"
#include "host/mtl.h"
#include "host/node.h"
#include "host/parammap.h"

#include "animation_track.h"
#include "switched_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

class ParamBlock2 : public IParamBlock2, public PostLoadCallback {
 public:
  ParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) : desc(desc), owner(owner) {
    values.resize(static_cast<size_t>(desc->Count()));
    texmaps.assign(values.size(), nullptr);
    controls.assign(values.size(), nullptr);
    nodes.assign(values.size(), nullptr);
    tracks.resize(values.size());
    for (int i = 0; i < desc->Count(); ++i) values[static_cast<size_t>(i)] = DefaultOf(desc->GetParamDefByIndex(i));
  }

  // Open roll-outs must not keep a block that is gone.
  ~ParamBlock2() override {
    const std::map<MapID, IParamMap2*> open = maps;
    for (const auto& entry : open) entry.second->SetParamBlock(nullptr);
  }

  // Identity.
  Class_ID ClassID() override { return Class_ID(PARAMETER_BLOCK2_CLASS_ID, 0); }
  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  void GetClassName(MSTR& name) override { name = "ParamBlock2"; }
  BlockID ID() override { return desc->ID; }
  ParamBlockDesc2* GetDesc() override { return desc; }
  // The maker it was made for; a block loaded from a scene answers the maker that holds it.
  ReferenceMaker* GetOwner() override { return owner ? owner : GetDependent(0); }
  ParamID LastNotifyParamID() override { return lastNotified; }

  // One reference per parameter index: a texture-map parameter's texture, a float parameter's controller, a node
  // parameter's node.
  int NumRefs() override { return desc->Count(); }
  RefTargetHandle GetReference(int i) override {
    if (!InRange(i)) return nullptr;
    const size_t at = static_cast<size_t>(i);
    if (texmaps[at]) return texmaps[at];
    if (nodes[at]) return nodes[at];
    return controls[at];
  }
  void SetReference(int i, RefTargetHandle target) override {
    if (!InRange(i)) return;
    const ParamType2 type = desc->GetParamDefByIndex(i).type;
    if (type == TYPE_TEXMAP)
      texmaps[static_cast<size_t>(i)] = dynamic_cast<Texmap*>(target);
    else if (type == TYPE_INODE)
      nodes[static_cast<size_t>(i)] = dynamic_cast<INode*>(target);
    else if (StorageOf(type) == ParamStorage::Float)
      controls[static_cast<size_t>(i)] = dynamic_cast<Control*>(target);
  }
  // A reference's change is its parameter's: the message goes on to the block's dependents with that parameter. A
  // reference deleted elsewhere empties its parameter, which the dependents hear as a change of it.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override {
    const int i = target ? IndexOfReference(target) : -1;
    if (i < 0) return REF_SUCCEED;
    if (message == REFMSG_TARGET_DELETED) {
      ReplaceReference(i, nullptr);
      Changed(desc->IndextoID(i));
    } else if (message == REFMSG_CHANGE) {
      lastNotified = desc->IndextoID(i);
    }
    return REF_SUCCEED;
  }

  int NumSubs() override { return 0; }

  BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int) override {
    return ReadValue(id, t, ParamStorage::Float, valid, v, [](const ParamValue& value) { return value.f; });
  }
  BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int) override {
    return ReadValue(id, t, ParamStorage::Int, valid, v, [](const ParamValue& value) { return value.i; });
  }
  BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int) override {
    return ReadValue(id, t, ParamStorage::Point3, valid, v,
                     [](const ParamValue& value) { return Color(value.p.x, value.p.y, value.p.z); });
  }
  BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int) override {
    return ReadValue(id, t, ParamStorage::Point3, valid, v, [](const ParamValue& value) { return value.p; });
  }
  BOOL GetValue(ParamID id, TimeValue, Texmap*& v, Interval&, int) override {
    return ReadHeld(id, ParamStorage::Texmap, v, [&](size_t i) { return texmaps[i]; });
  }
  BOOL GetValue(ParamID id, TimeValue, const MCHAR*& v, Interval&, int) override {
    return ReadHeld(id, ParamStorage::String, v, [&](size_t i) { return values[i].s.c_str(); });
  }
  BOOL GetValue(ParamID id, TimeValue, INode*& v, Interval&, int) override {
    return ReadHeld(id, ParamStorage::Node, v, [&](size_t i) { return nodes[i]; });
  }

  BOOL SetValue(ParamID id, TimeValue t, float v, int) override {
    const int i = Index(id, ParamStorage::Float);
    if (i < 0) return FALSE;
    ParamValue value;
    value.f = v;
    return Store(i, t, value);
  }
  BOOL SetValue(ParamID id, TimeValue t, int v, int) override {
    const int i = Index(id, ParamStorage::Int);
    if (i < 0) return FALSE;
    ParamValue value;
    value.i = v;
    return Store(i, t, value);
  }
  BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) override {
    return SetValue(id, t, Point3(v.r, v.g, v.b), tabIndex);
  }
  BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int) override {
    const int i = Index(id, ParamStorage::Point3);
    if (i < 0) return FALSE;
    ParamValue value;
    value.p = v;
    return Store(i, t, value);
  }
  BOOL SetValue(ParamID id, TimeValue, Texmap* v, int) override {
    const int i = Index(id, ParamStorage::Texmap);
    if (i < 0) return FALSE;
    // A texture that would end up inside itself is refused.
    if (ReplaceReference(i, v) != REF_SUCCEED) return FALSE;
    RecordSet(i);
    return Changed(id);
  }
  BOOL SetValue(ParamID id, TimeValue, const MCHAR* v, int) override {
    const int i = Index(id, ParamStorage::String);
    if (i < 0) return FALSE;
    values[static_cast<size_t>(i)].s = v ? v : "";
    RecordSet(i);
    return Changed(id);
  }
  BOOL SetValue(ParamID id, TimeValue, INode* v, int) override {
    const int i = Index(id, ParamStorage::Node);
    if (i < 0 || ReplaceReference(i, v) != REF_SUCCEED) return FALSE;
    RecordSet(i);
    return Changed(id);
  }

  Control* GetControllerByID(ParamID id, int) override {
    const int i = Index(id, ParamStorage::Float);
    return i < 0 ? nullptr : controls[static_cast<size_t>(i)];
  }
  BOOL SetControllerByID(ParamID id, int, Control* control, BOOL preserveAnim) override {
    const int i = Index(id, ParamStorage::Float);
    if (i < 0 || (desc->GetParamDefByIndex(i).flags & P_ANIMATABLE) == 0) return FALSE;
    if (control && preserveAnim) {
      float present = GetFloat(id);
      control->SetValue(0, &present);
    }
    if (ReplaceReference(i, control) != REF_SUCCEED) return FALSE;
    return Changed(id);
  }

  void ResetAll(BOOL, BOOL) override {
    for (int i = 0; i < desc->Count(); ++i) ResetIndex(i);
    Changed(-1);
  }
  void Reset(ParamID id, int, BOOL, BOOL) override {
    const int i = desc->IDtoIndex(id);
    if (i < 0) return;
    ResetIndex(i);
    Changed(id);
  }

  IParamMap2* GetMap(MapID mapId) override {
    auto it = maps.find(mapId);
    return it == maps.end() ? nullptr : it->second;
  }
  void SetMap(IParamMap2* map, MapID mapId) override {
    if (map)
      maps[mapId] = map;
    else
      maps.erase(mapId);
  }

  ReferenceTarget* Clone(RemapDir& remap) override {
    // The copy belongs to whichever maker takes it (GetOwner then answers that maker).
    auto* copy = new ParamBlock2(desc, nullptr);
    copy->values = values;
    copy->tracks = tracks;
    // Textures and controllers are the block's own and are cloned; a node is the scene's and is shared.
    for (int i = 0; i < desc->Count(); ++i)
      if (RefTargetHandle target = GetReference(i))
        copy->ReplaceReference(i, nodes[static_cast<size_t>(i)] ? target : remap.CloneRef(target));
    BaseClone(this, copy, remap);
    return copy;
  }

  IOResult Save(ISave* save) override;
  IOResult Load(ILoad* load) override;
  IOResult LoadParameter(ILoad* load, bool keys);
  // Node parameters read as handles take the nodes the loading recreated; a handle no node was recorded for
  // leaves the parameter empty.
  void proc(ILoad* load) override {
    const std::vector<std::pair<size_t, ULONG>> saved = std::move(savedNodes);
    savedNodes.clear();
    for (const auto& [i, handle] : saved) {
      ReplaceReference(static_cast<int>(i), load->LoadedNode(handle));
      Changed(desc->GetParamDefByIndex(static_cast<int>(i)).id);
    }
  }

  void DefineParamAlias(const MCHAR* alias, ParamID id, int) override {
    if (alias && desc->IDtoIndex(id) >= 0) aliases[alias] = id;
  }
  ParamID FindParamAlias(const MCHAR* alias) override {
    const auto found = alias ? aliases.find(alias) : aliases.end();
    return found == aliases.end() ? ParamID(-1) : found->second;
  }

 private:
  static ParamValue DefaultOf(const ParamDef& def) { return def.hasDefault ? def.defaultValue : ParamValue(); }
  // A number as its declaration allows it: within the range, a bool 0 or 1; a NaN, which lies in no range, takes
  // the default, as does a colour's or point's component that is not finite, which no swatch or spinner gives. Set
  // and loaded values alike, so that a scene file holds no value a user could not set.
  static ParamValue Declared(const ParamDef& def, ParamValue value) {
    if (def.hasRange && StorageOf(def.type) == ParamStorage::Float) {
      if (std::isnan(value.f)) value.f = DefaultOf(def).f;
      value.f = std::min(std::max(value.f, def.rangeLow.f), def.rangeHigh.f);
    }
    if (StorageOf(def.type) == ParamStorage::Point3) {
      const Point3 fallback = DefaultOf(def).p;
      const auto finiteOr = [](float v, float d) { return std::isfinite(v) ? v : d; };
      value.p =
          Point3(finiteOr(value.p.x, fallback.x), finiteOr(value.p.y, fallback.y), finiteOr(value.p.z, fallback.z));
    }
    if (def.hasRange && StorageOf(def.type) == ParamStorage::Int)
      value.i = std::min(std::max(value.i, def.rangeLow.i), def.rangeHigh.i);
    if (def.type == TYPE_BOOL) value.i = value.i != 0 ? 1 : 0;
    return value;
  }
  bool InRange(int i) const { return i >= 0 && i < desc->Count(); }
  // The parameter index whose reference `target` is, else -1.
  int IndexOfReference(RefTargetHandle target) {
    for (int i = 0; i < desc->Count(); ++i)
      if (GetReference(i) == target) return i;
    return -1;
  }
  // The index of parameter `id` when it stores values of `storage`, else -1.
  int Index(ParamID id, ParamStorage storage) const {
    const int i = desc->IDtoIndex(id);
    return i >= 0 && StorageOf(desc->GetParamDefByIndex(i).type) == storage ? i : -1;
  }
  // A number, colour or point: animated ones narrow `valid` to how long their value at t holds.
  template <typename T, typename Pick>
  BOOL ReadValue(ParamID id, TimeValue t, ParamStorage storage, Interval& valid, T& out, Pick pick) {
    const int i = Index(id, storage);
    if (i < 0) return FALSE;
    const AnimationTrack& track = tracks[static_cast<size_t>(i)];
    ParamValue value;
    if (Control* control = controls[static_cast<size_t>(i)]) {
      control->GetValue(t, &value.f, valid);
    } else if (!track.Animated()) {
      value = values[static_cast<size_t>(i)];
    } else {
      Interval holds;
      value = track.Evaluate(t, storage, holds);
      valid &= holds;
    }
    if (PBAccessor* accessor = desc->GetParamDefByIndex(i).accessor) {
      PB2Value v = toAccessorValue(storage, value);
      accessor->Get(v, GetOwner(), id, 0, t, valid);
      fromAccessorValue(storage, v, value);
    }
    out = pick(value);
    return TRUE;
  }
  // A number, colour or point as its accessor sees it: a colour or point by its address.
  static PB2Value toAccessorValue(ParamStorage storage, ParamValue& value) {
    PB2Value v;
    if (storage == ParamStorage::Float)
      v.f = value.f;
    else if (storage == ParamStorage::Int)
      v.i = value.i;
    else
      v.p = &value.p;
    return v;
  }
  static void fromAccessorValue(ParamStorage storage, const PB2Value& v, ParamValue& value) {
    if (storage == ParamStorage::Float)
      value.f = v.f;
    else if (storage == ParamStorage::Int)
      value.i = v.i;
    else if (v.p && v.p != &value.p)
      value.p = *v.p;
  }
  // A texture, node or string: never animated, valid for all time.
  template <typename T, typename Source>
  BOOL ReadHeld(ParamID id, ParamStorage storage, T& out, Source source) {
    const int i = Index(id, storage);
    if (i < 0) return FALSE;
    out = source(static_cast<size_t>(i));
    return TRUE;
  }
  // A new number, colour or point: a key at t when the parameter is animated already, or is
  // animatable while the host animates; else the constant value.
  BOOL Store(int i, TimeValue t, ParamValue value) {
    const ParamDef& def = desc->GetParamDefByIndex(i);
    value = Declared(def, value);
    RecordSet(i);
    if (def.accessor) {
      const ParamStorage storage = StorageOf(def.type);
      PB2Value v = toAccessorValue(storage, value);
      def.accessor->Set(v, GetOwner(), def.id, 0, t);
      fromAccessorValue(storage, v, value);
    }
    if (Control* control = controls[static_cast<size_t>(i)]) {
      // The controller tells its dependents of the change, and the block passes it on as the parameter's.
      control->SetValue(t, &value.f);
      return TRUE;
    }
    AnimationTrack& track = tracks[static_cast<size_t>(i)];
    if (track.Animated() || (IsAnimating() && (def.flags & P_ANIMATABLE) != 0))
      track.SetKey(t, value);
    else
      values[static_cast<size_t>(i)] = value;
    const BOOL changed = Changed(def.id);
    SwitchControls(def, t);
    return changed;
  }
  // A check box that switches other controls: while its roll-out is open, they follow its value at t.
  void SwitchControls(const ParamDef& def, TimeValue t) {
    IParamMap2* map = def.hasUI && !def.ui.switchedControls.empty() ? GetMap(def.ui.mapId) : nullptr;
    if (!map) return;
    int on = 0;
    Interval scratch = FOREVER;
    GetValue(def.id, t, on, scratch, 0);
    switchControls(*map, *desc, def, on ? TRUE : FALSE);
  }
  void ResetIndex(int i) {
    values[static_cast<size_t>(i)] = DefaultOf(desc->GetParamDefByIndex(i));
    tracks[static_cast<size_t>(i)].Clear();
    if (GetReference(i)) ReplaceReference(i, nullptr);
  }
  // A value set, as the macro recorder sees it.
  void RecordSet(int i) { macroRecorder->RecordParameterSet(desc->GetParamDefByIndex(i).internalName); }
  BOOL Changed(ParamID id) {
    lastNotified = id;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return TRUE;
  }

  ParamBlockDesc2* desc;
  ReferenceMaker* owner;
  std::vector<ParamValue> values;
  std::vector<Texmap*> texmaps;  // mirrors the references
  std::vector<Control*> controls;  // mirrors the references
  std::vector<INode*> nodes;     // mirrors the references; the scene owns the nodes
  std::vector<AnimationTrack> tracks;
  std::vector<std::pair<size_t, ULONG>> savedNodes;  // node parameters read from a scene: index, saved handle
  std::map<MapID, IParamMap2*> maps;
  std::map<std::string, ParamID> aliases;
  ParamID lastNotified = -1;

};

// Scene data of a block: the descriptor's identity, then one chunk per parameter: its constant value,
// or its keys. Texture maps are references and are saved by the scene writer; a node, though a reference too, is
// the scene's: it is saved as its handle (0 for none) and found again, once the whole scene has loaded, among the
// nodes the loading recreated.
constexpr USHORT kDescriptorChunk = 0x0001;
constexpr USHORT kValueChunk = 0x0002;
constexpr USHORT kKeysChunk = 0x0003;

// Bytes of one value of a kind; strings have no fixed size.
ULONG payloadSize(ParamStorage storage) {
  return storage == ParamStorage::Point3 ? 12u : 4u;
}

IOResult writePayload(ISave* save, ParamStorage storage, const ParamValue& value) {
  ULONG written = 0;
  switch (storage) {
    case ParamStorage::Float:
      return save->Write(&value.f, sizeof value.f, &written);
    case ParamStorage::Int:
      return save->Write(&value.i, sizeof value.i, &written);
    case ParamStorage::Point3: {
      const float xyz[3] = {value.p.x, value.p.y, value.p.z};
      return save->Write(xyz, sizeof xyz, &written);
    }
    default:
      return save->Write(value.s.data(), static_cast<ULONG>(value.s.size()), &written);
  }
}

// Reads a value of `bytes` bytes, which the caller checked against the chunk.
IOResult readPayload(ILoad* load, ParamStorage storage, ULONG bytes, ParamValue& value) {
  ULONG read = 0;
  switch (storage) {
    case ParamStorage::Float:
      return load->Read(&value.f, sizeof value.f, &read);
    case ParamStorage::Int:
      return load->Read(&value.i, sizeof value.i, &read);
    case ParamStorage::Point3: {
      float xyz[3];
      if (load->Read(xyz, sizeof xyz, &read) != IO_OK) return IO_ERROR;
      value.p = Point3(xyz[0], xyz[1], xyz[2]);
      return IO_OK;
    }
    default:
      value.s.assign(bytes, '\0');
      return bytes == 0 ? IO_OK : load->Read(&value.s[0], bytes, &read);
  }
}

IOResult ParamBlock2::Save(ISave* save) {
  ULONG written = 0;
  ClassDesc2* cd = desc->cd;
  const std::uint32_t identity[3] = {cd ? static_cast<std::uint32_t>(cd->SuperClassID()) : 0u,
                                     cd ? static_cast<std::uint32_t>(cd->ClassID().PartA()) : 0u,
                                     cd ? static_cast<std::uint32_t>(cd->ClassID().PartB()) : 0u};
  const std::int16_t blockId = desc->ID;
  save->BeginChunk(kDescriptorChunk);
  IOResult result = save->Write(identity, sizeof identity, &written);
  if (result == IO_OK) result = save->Write(&blockId, sizeof blockId, &written);
  save->EndChunk();
  for (int i = 0; i < desc->Count() && result == IO_OK; ++i) {
    const ParamDef& def = desc->GetParamDefByIndex(i);
    const ParamStorage storage = StorageOf(def.type);
    if (storage == ParamStorage::Texmap || (def.flags & P_TRANSIENT)) continue;
    const std::int16_t id = def.id;
    const std::uint8_t kind = static_cast<std::uint8_t>(storage);
    if (storage == ParamStorage::Node) {
      INode* node = nodes[static_cast<size_t>(i)];
      const std::uint32_t handle = node ? node->GetHandle() : 0u;
      save->BeginChunk(kValueChunk);
      result = save->Write(&id, sizeof id, &written);
      if (result == IO_OK) result = save->Write(&kind, sizeof kind, &written);
      if (result == IO_OK) result = save->Write(&handle, sizeof handle, &written);
      save->EndChunk();
      continue;
    }
    const AnimationTrack& track = tracks[static_cast<size_t>(i)];
    save->BeginChunk(track.Animated() ? kKeysChunk : kValueChunk);
    result = save->Write(&id, sizeof id, &written);
    if (result == IO_OK) result = save->Write(&kind, sizeof kind, &written);
    if (!track.Animated()) {
      if (result == IO_OK) result = writePayload(save, storage, values[static_cast<size_t>(i)]);
    } else {
      for (const auto& [time, value] : track.Keys()) {
        const std::int32_t at = time;
        if (result == IO_OK) result = save->Write(&at, sizeof at, &written);
        if (result == IO_OK) result = writePayload(save, storage, value);
      }
    }
    save->EndChunk();
  }
  return result;
}

// Reads one value or keys chunk. Values of unknown parameters or of another kind are skipped (the
// descriptor may have changed since the file was written); sizes that do not fit are errors.
IOResult ParamBlock2::LoadParameter(ILoad* load, bool keys) {
  std::int16_t id = 0;
  std::uint8_t kind = 0;
  ULONG read = 0;
  const ULONG length = load->CurChunkLength();
  if (length < sizeof id + sizeof kind) return IO_ERROR;
  if (load->Read(&id, sizeof id, &read) != IO_OK || load->Read(&kind, sizeof kind, &read) != IO_OK) return IO_ERROR;
  const ULONG rest = length - static_cast<ULONG>(sizeof id + sizeof kind);
  const int i = desc->IDtoIndex(id);
  if (i < 0 || static_cast<std::uint8_t>(StorageOf(desc->GetParamDefByIndex(i).type)) != kind) return IO_OK;
  const ParamStorage storage = static_cast<ParamStorage>(kind);
  if (storage == ParamStorage::Node) {
    std::uint32_t handle = 0;
    if (keys || rest != sizeof handle || load->Read(&handle, sizeof handle, &read) != IO_OK) return IO_ERROR;
    if (savedNodes.empty() && handle != 0) load->RegisterPostLoadCallback(this);
    if (handle != 0) savedNodes.emplace_back(static_cast<size_t>(i), handle);
    return IO_OK;
  }
  const ParamDef& def = desc->GetParamDefByIndex(i);
  if (!keys) {
    if (storage != ParamStorage::String && rest != payloadSize(storage)) return IO_ERROR;
    ParamValue value;
    if (readPayload(load, storage, rest, value) != IO_OK) return IO_ERROR;
    values[static_cast<size_t>(i)] = Declared(def, value);
    return IO_OK;
  }
  const ULONG keyBytes = sizeof(std::int32_t) + payloadSize(storage);
  if (!IsAnimatableStorage(storage) || rest == 0 || rest % keyBytes != 0) return IO_ERROR;
  AnimationTrack track;
  for (ULONG k = 0; k < rest / keyBytes; ++k) {
    std::int32_t at = 0;
    ParamValue value;
    if (load->Read(&at, sizeof at, &read) != IO_OK || readPayload(load, storage, keyBytes - sizeof at, value) != IO_OK)
      return IO_ERROR;
    track.SetKey(at, Declared(def, value));
  }
  tracks[static_cast<size_t>(i)] = track;
  return IO_OK;
}

IOResult ParamBlock2::Load(ILoad* load) {
  IOResult result;
  while ((result = load->OpenChunk()) == IO_OK) {
    const USHORT chunk = load->CurChunkID();
    if ((chunk == kValueChunk || chunk == kKeysChunk) && (result = LoadParameter(load, chunk == kKeysChunk)) != IO_OK)
      return result;
    if ((result = load->CloseChunk()) != IO_OK) return result;
  }
  return result == IO_END ? IO_OK : result;
}

}  // namespace

IParamBlock2* LoadParameterBlock2(ILoad* load, ReferenceMaker* owner) {
  SClass_ID superClassId = 0;
  Class_ID classId;
  return LoadParameterBlock2(load, owner, superClassId, classId);
}

IParamBlock2* LoadParameterBlock2(ILoad* load, ReferenceMaker* owner, SClass_ID& ownerSuperClassId,
                                  Class_ID& ownerClassId) {
  std::uint32_t identity[3];
  std::int16_t blockId = 0;
  ULONG read = 0;
  ownerSuperClassId = 0;
  ownerClassId = Class_ID(0, 0);
  if (load->OpenChunk() != IO_OK || load->CurChunkID() != kDescriptorChunk ||
      load->CurChunkLength() != sizeof identity + sizeof blockId || load->Read(identity, sizeof identity, &read) != IO_OK ||
      load->Read(&blockId, sizeof blockId, &read) != IO_OK || load->CloseChunk() != IO_OK)
    return nullptr;
  ownerSuperClassId = identity[0];
  ownerClassId = Class_ID(identity[1], identity[2]);
  ClassDesc* cd = ClassDirectory::Instance().Find(identity[0], Class_ID(identity[1], identity[2]));
  ParamBlockDesc2* desc = cd ? cd->GetParamBlockDescByID(blockId) : nullptr;
  if (desc == nullptr || !desc->IsValid()) return nullptr;
  auto block = std::make_unique<ParamBlock2>(desc, owner);
  if (block->Load(load) != IO_OK) return nullptr;
  return block.release();
}

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) {
  if (desc == nullptr || !desc->IsValid()) return nullptr;
  return new ParamBlock2(desc, owner);
}

namespace {

// The value at t, or `value` as given when it cannot be read.
template <typename T>
T readAt(IParamBlock2& block, ParamID id, TimeValue t, int tabIndex, T value) {
  Interval valid = FOREVER;
  block.GetValue(id, t, value, valid, tabIndex);
  return value;
}

}  // namespace

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) { return readAt(*this, id, t, tabIndex, 0.0f); }
int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) { return readAt(*this, id, t, tabIndex, 0); }
Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tabIndex) { return readAt(*this, id, t, tabIndex, Color()); }
Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tabIndex) {
  return readAt(*this, id, t, tabIndex, Point3());
}
Texmap* IParamBlock2::GetTexmap(ParamID id, TimeValue t, int tabIndex) {
  return readAt<Texmap*>(*this, id, t, tabIndex, nullptr);
}
const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) {
  return readAt<const MCHAR*>(*this, id, t, tabIndex, nullptr);
}
INode* IParamBlock2::GetINode(ParamID id, TimeValue t, int tabIndex) {
  return readAt<INode*>(*this, id, t, tabIndex, nullptr);
}
