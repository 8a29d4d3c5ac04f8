// The automatic parameter dialog: the roll-outs a class's block descriptors declare, on the library's dialogs.
#include "host/class_desc.h"
#include "host/param_dlg.h"
#include "host/paramblock.h"
#include "host/parammap.h"
#include "host/tone_operator.h"
#include "win/resources.h"

#include <vector>

namespace {

// Owns the parameter maps made for one object and destroys them when it is deleted. Copying is
// deleted because two copies would destroy the same maps.
class AutoMParamDlg : public IAutoMParamDlg {
 public:
  explicit AutoMParamDlg(ReferenceTarget* thing) : thing(thing) {}
  ~AutoMParamDlg() override {
    for (IParamMap2* map : maps) DestroyMParamMap2(map);
  }
  AutoMParamDlg(const AutoMParamDlg&) = delete;
  AutoMParamDlg& operator=(const AutoMParamDlg&) = delete;

  void Add(IParamMap2* map) {
    // Maps that failed to be created arrive as null and are not kept.
    if (map) maps.push_back(map);
  }
  Class_ID ClassID() override { return thing->ClassID(); }
  // Each map shows the new object's block of the same id.
  void SetThing(ReferenceTarget* newThing) override {
    thing = newThing;
    for (IParamMap2* map : maps) {
      IParamBlock2* old = map->GetParamBlock();
      // Each map is moved to the new object's block with the old block's id. A map that had no
      // block gets none.
      map->SetParamBlock(old ? thing->GetParamBlockByID(old->ID()) : nullptr);
    }
  }
  ReferenceTarget* GetThing() override { return thing; }
  void SetTime(TimeValue) override {}
  void ReloadDialog() override {}
  void DeleteThis() override { delete this; }
  void ActivateDlg(BOOL) override {}

 private:
  ReferenceTarget* thing;
  std::vector<IParamMap2*> maps;
};

// The render dialog's form of the same roll-outs.
class AutoEParamDlg : public IAutoEParamDlg {
 public:
  // Owns the wrapped dialog: DeleteThis releases it first, then itself.
  explicit AutoEParamDlg(IAutoMParamDlg* maps) : maps(maps) {}
  void DeleteThis() override {
    maps->DeleteThis();
    delete this;
  }

 private:
  IAutoMParamDlg* maps;
};

// Calls `open(map, block, title)` for every roll-out of the object's automatic-UI blocks, its title loaded from
// the library's strings.
template <typename Open>
void forEachAutoMap(const std::vector<ParamBlockDesc2*>& descs, HINSTANCE strings, ReferenceMaker* object,
                    Open open) {
  // With no object there are no blocks to show, so open is never called.
  if (object == nullptr) return;
  for (ParamBlockDesc2* desc : descs) {
    IParamBlock2* block = object->GetParamBlockByID(desc->ID);
    // Skips descriptors without P_AUTO_UI and blocks the object lacks.
    if ((desc->flags & P_AUTO_UI) == 0 || block == nullptr) continue;
    for (int m = 0; m < desc->NumMaps(); ++m) {
      const ParamMapDesc& map = desc->GetMapDesc(m);
      char title[256] = "";
      // LoadStringA is given the buffer's size, so a longer title is cut to fit.
      LoadStringA(strings, static_cast<UINT>(map.title), title, sizeof title);
      open(map, block, title);
    }
  }
}

}  // namespace

IAutoEParamDlg* ClassDesc2::CreateParamDialog(IRendParams*, ReferenceTarget* object) {
  IAutoMParamDlg* maps = CreateParamDlgs(nullptr, nullptr, object);
  // A null object gives null from CreateParamDlgs, and so no wrapper.
  return maps ? new AutoEParamDlg(maps) : nullptr;
}

void ClassDesc2::BeginEditParams(IObjParam* ip, ReferenceMaker* object, ULONG, Animatable*) {
  forEachAutoMap(blockDescs, HInstance(), object, [&](const ParamMapDesc& map, IParamBlock2* block, const char* title) {
    // Command-panel maps are recorded in editMaps so that EndEditParams can destroy them. A map
    // whose creation failed is not recorded.
    if (IParamMap2* open = CreateCPParamMap2(map.id, block, ip, HInstance(), MAKEINTRESOURCEA(map.dialogTemplate),
                                              title, static_cast<DWORD>(map.rollupFlags), map.dialogProc))
      editMaps.push_back(open);
  });
}

void ClassDesc2::EndEditParams(IObjParam*, ReferenceMaker*, ULONG, Animatable*) {
  // The maps are destroyed before their dialog procs are released below.
  for (IParamMap2* map : editMaps) DestroyCPParamMap2(map);
  editMaps.clear();
  // Visits the same auto-UI map descriptors that BeginEditParams opened and releases each one's
  // dialog proc through DeleteThis.
  for (ParamBlockDesc2* desc : blockDescs)
    if (desc->flags & P_AUTO_UI)
      for (int m = 0; m < desc->NumMaps(); ++m)
        if (ParamMap2UserDlgProc* proc = desc->GetMapDesc(m).dialogProc) proc->DeleteThis();
}

// Every roll-out becomes a material-editor map on editor. Null is returned only for a null object;
// otherwise there is a dialog, even one with no maps.
IAutoMParamDlg* ClassDesc2::CreateParamDlgs(HWND editor, IMtlParams* materialParams, ReferenceTarget* object) {
  if (object == nullptr) return nullptr;
  auto* dlg = new AutoMParamDlg(object);
  forEachAutoMap(blockDescs, HInstance(), object, [&](const ParamMapDesc& map, IParamBlock2* block, const char* title) {
    dlg->Add(CreateMParamMap2(map.id, block, materialParams, HInstance(), editor, nullptr, nullptr,
                              MAKEINTRESOURCEA(map.dialogTemplate), title, static_cast<DWORD>(map.rollupFlags),
                              map.dialogProc));
  });
  // The caller owns the dialog and releases it with DeleteThis.
  return dlg;
}
