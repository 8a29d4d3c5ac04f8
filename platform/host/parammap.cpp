// Headless parameter maps: each records the roll-out it would show and what it is asked to refresh.
#include "host/parammap.h"

#include <algorithm>

#include "host/core_interface.h"
#include "host/paramblock.h"
#include "host_records.h"
#include "switched_controls.h"
#include "win/resource_table.h"
#include "win/resources.h"

namespace {

// A headless map that refers to its roll-out by index into hostRecords().rollouts and changes that
// record only while it still belongs to this map.
class ParamMap2 : public IParamMap2 {
 public:
  // record is the index the roll-out was given when it was pushed in createMap.
  ParamMap2(MapID mapId, IParamBlock2* block, size_t record) : mapId(mapId), block(block), record(record) {}

  IParamBlock2* GetParamBlock() override { return block; }
  // Null detaches the map from its block (the block is going away).
  void SetParamBlock(IParamBlock2* newBlock) override {
    // Setting the same block again is a no-op, so the block's map slot is neither cleared nor
    // reassigned.
    if (newBlock == block) return;
    // The old block is detached only if it still points at this map, so another map registered
    // under the same id is left alone.
    if (block && block->GetMap(mapId) == this) block->SetMap(nullptr, mapId);
    block = newBlock;
    if (block) block->SetMap(this, mapId);
    Update([&](HostControl::Rollout& rollout) { rollout.block = block; });
  }
  void Invalidate(ParamID id, int tabIndex) override {
    Update([&](HostControl::Rollout& rollout) { rollout.invalidated.emplace_back(id, tabIndex); });
  }
  // -1, -1 is recorded as an invalidation of the whole map.
  void Invalidate() override { Invalidate(-1, -1); }
  void Enable(ParamID id, BOOL onOff, int) override {
    // Only the latest state per parameter is kept, so enabling after disabling overwrites the
    // earlier entry.
    Update([&](HostControl::Rollout& rollout) { rollout.enabled[id] = onOff != FALSE; });
  }
  // The map stands for its roll-out's dialog window.
  HWND GetHWnd() override { return reinterpret_cast<HWND>(this); }

  // The record stays in the list, marked closed with no map or window, so the indices held by
  // other maps remain valid.
  void Close() {
    if (block && block->GetMap(mapId) == this) block->SetMap(nullptr, mapId);
    HostControl::ForgetDialog(GetHWnd());
    Update([&](HostControl::Rollout& rollout) {
      rollout.open = false;
      rollout.map = nullptr;
      rollout.window = nullptr;
    });
  }

 private:
  // Records may have been cleared since the map was made: then there is nothing to update.
  template <typename Change>
  void Update(Change change) {
    HostRecords& records = hostRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    // Both the bounds check and the owner check are needed: the list may have been cleared, or the
    // slot may now hold another map's roll-out.
    if (record < records.rollouts.size() && records.rollouts[record].map == this) change(records.rollouts[record]);
  }

  MapID mapId;
  IParamBlock2* block;
  size_t record;
};

}  // namespace

namespace {

// The control ids of map `mapId`'s parameters that the dialog has no control for: the host would show no control
// for them.
std::vector<int> unboundControls(const ResourceDialog& dialog, IParamBlock2& block, MapID mapId) {
  // Each control id of a parameter on this map that matches no dialog item is added to the result.
  // A block without a descriptor gives an empty list.
  std::vector<int> unbound;
  const ParamBlockDesc2* desc = block.GetDesc();
  if (desc == nullptr) return unbound;
  for (int i = 0; i < desc->Count(); ++i) {
    const ParamDef& def = desc->GetParamDefByIndex(i);
    if (!def.hasUI || def.ui.mapId != mapId) continue;
    for (int id : def.ui.controlIds) {
      const bool found = std::any_of(dialog.items.begin(), dialog.items.end(),
                                     [id](const ResourceDialogItem& item) { return item.id == id; });
      if (!found) unbound.push_back(id);
    }
  }
  return unbound;
}

IParamMap2* createMap(MapID mapId, IParamBlock2* block, IMtlParams* materialParams, HINSTANCE instance, HWND parent,
                      DLGTEMPLATE* dialogTemplate, int dialogResource, const MCHAR* title, DWORD rollupFlags,
                      ParamMap2UserDlgProc* dialogProc, int category) {
  // Each block has at most one map per map id, so a second request for the same id fails.
  if (block == nullptr || block->GetMap(mapId) != nullptr) return nullptr;
  // A roll-out on a dialog resource is made from the library's dialog; without it there is no roll-out.
  const ResourceDialog* dialog = dialogResource != 0 ? FindDialogResource(instance, UINT(dialogResource)) : nullptr;
  if (dialogResource != 0 && dialog == nullptr) return nullptr;
  HostRecords& records = hostRecords();
  ParamMap2* map;
  {
    std::lock_guard<std::mutex> guard(records.lock);
    // The index is the list size taken under the same lock as the push_back below, so it is
    // exactly the slot this roll-out takes.
    map = new ParamMap2(mapId, block, records.rollouts.size());
    HostControl::Rollout rollout;
    rollout.map = map;
    rollout.open = true;
    rollout.mapId = mapId;
    rollout.block = block;
    rollout.materialParams = materialParams;
    rollout.instance = instance;
    rollout.parent = parent;
    rollout.hadTemplate = dialogTemplate != nullptr;
    // Only the template header is copied, not the items that follow it.
    if (dialogTemplate) rollout.templateHeader = *dialogTemplate;
    rollout.dialogResource = dialogResource;
    rollout.dialog = dialog;
    if (dialog) rollout.unboundControls = unboundControls(*dialog, *block, mapId);
    // A null title is recorded as empty text.
    rollout.title = title ? title : "";
    rollout.rollupFlags = rollupFlags;
    rollout.dialogProc = dialogProc;
    rollout.window = map->GetHWnd();
    rollout.category = category;
    records.rollouts.push_back(std::move(rollout));
  }
  // The block learns of the map only after the record exists, so Update calls triggered through
  // the block find it.
  block->SetMap(map, mapId);
  // Controls declared disabled start so, before the dialog procedure sees the roll-out; a switching check box that
  // is already on (a loaded or edited object) enables its controls, or they could not be edited until it was
  // toggled.
  if (const ParamBlockDesc2* desc = block->GetDesc()) {
    for (int i = 0; i < desc->Count(); ++i) {
      const ParamDef& def = desc->GetParamDefByIndex(i);
      // Enable writes into the roll-out record, so the disabled state is visible before
      // WM_INITDIALOG is sent below.
      if (def.hasUI && def.ui.mapId == mapId && !def.ui.enabledAtFirst) map->Enable(def.id, FALSE, 0);
    }
    for (int i = 0; i < desc->Count(); ++i) {
      const ParamDef& def = desc->GetParamDefByIndex(i);
      if (!def.hasUI || def.ui.mapId != mapId || def.ui.switchedControls.empty()) continue;
      int on = 0;
      Interval scratch = FOREVER;
      // The check box is read at the interface's current time. scratch receives the validity,
      // which is not needed here.
      block->GetValue(def.id, GetCOREInterface()->GetTime(), on, scratch, 0);
      if (on) switchControls(*map, *desc, def, TRUE);
    }
  }
  // The dialog procedure is called last, so it sees the roll-out with its initial enabled states
  // already applied.
  if (dialogProc) dialogProc->DlgProc(0, map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
  return map;
}

}  // namespace

IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* block, IMtlParams* materialParams, HINSTANCE instance,
                             HWND parent, TexDADMgr*, MtlDADMgr*, DLGTEMPLATE* dialogTemplate, const MCHAR* title,
                             DWORD rollupFlags, ParamMap2UserDlgProc* dialogProc, HWND, int category) {
  // A template-based roll-out passes resource 0, so createMap does not look up a dialog resource.
  return createMap(mapId, block, materialParams, instance, parent, dialogTemplate, 0, title, rollupFlags, dialogProc,
                   category);
}

IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* block, IMtlParams* materialParams, HINSTANCE instance,
                             HWND parent, TexDADMgr*, MtlDADMgr*, const MCHAR* dialogResource, const MCHAR* title,
                             DWORD rollupFlags, ParamMap2UserDlgProc* dialogProc, HWND, int category) {
  // The resource arrives as an integer identifier carried in the pointer value, so the pointer is
  // converted back to that integer.
  const int resource = static_cast<int>(reinterpret_cast<ULONG_PTR>(dialogResource));
  return createMap(mapId, block, materialParams, instance, parent, nullptr, resource, title, rollupFlags, dialogProc,
                   category);
}

IParamMap2* CreateCPParamMap2(MapID mapId, IParamBlock2* block, IObjParam*, HINSTANCE instance,
                              DLGTEMPLATE* dialogTemplate, const MCHAR* title, DWORD rollupFlags,
                              ParamMap2UserDlgProc* dialogProc, HWND, int category) {
  // Command-panel maps have no material parameters and no parent window.
  return createMap(mapId, block, nullptr, instance, nullptr, dialogTemplate, 0, title, rollupFlags, dialogProc,
                   category);
}

IParamMap2* CreateCPParamMap2(MapID mapId, IParamBlock2* block, IObjParam*, HINSTANCE instance,
                              const MCHAR* dialogResource, const MCHAR* title, DWORD rollupFlags,
                              ParamMap2UserDlgProc* dialogProc, HWND oldRollup, int category) {
  // The call is forwarded to the material variant with null material parameters, parent and
  // drag-and-drop managers.
  return CreateMParamMap2(mapId, block, nullptr, instance, nullptr, nullptr, nullptr, dialogResource, title,
                          rollupFlags, dialogProc, oldRollup, category);
}

void DestroyCPParamMap2(IParamMap2* map) { DestroyMParamMap2(map); }

void DestroyMParamMap2(IParamMap2* map) {
  // A null map is ignored.
  if (map == nullptr) return;
  // The cast requires that the map was made by createMap, which only ever returns ParamMap2
  // objects.
  auto* own = static_cast<ParamMap2*>(map);
  own->Close();
  delete own;
}

// Enables or disables every control listed by the check box. Ids with no definition in the
// descriptor, with no UI, or on a different map are skipped.
void switchControls(IParamMap2& map, const ParamBlockDesc2& desc, const ParamDef& checkBox, BOOL on) {
  for (ParamID id : checkBox.ui.switchedControls) {
    const ParamDef* other = desc.GetParamDef(id);
    if (other && other->hasUI && other->ui.mapId == checkBox.ui.mapId) map.Enable(id, on, 0);
  }
}
