// The common layer of the light objects.
#include "lightbase/kelo_light.h"

#include <cstdint>

#include <kelorender/template_generator.h>

#include "host/core_interface.h"
#include "host/parammap.h"
#include "host/node.h"
#include "host/viewport.h"

namespace KUtils {

// Implements the light base. GetInterface answers the include/exclude mixin with the light itself.
// One shared dialog procedure runs every light's roll-out and its Exclude button. Load and Save
// read and write the exclusion list and the up-to-date flag as sub-chunks, and a merge message
// remaps the list. Display and HitTest both draw through the light's drawFigure, with HitTest
// wrapping it in a fresh hit region and pick-only limits that it undoes afterwards. Invoke
// dispatches the scripted include/exclude functions.
BaseInterface* KeloLight::GetInterface(Interface_ID id) {
  if (id == Interface_ID(includeExcludeIdA, includeExcludeIdB))
    return static_cast<FPMixinInterface*>(this);
  return Object::GetInterface(id);
}

namespace {

// The lights' roll-outs hand their start to the light that owns the block; the "Exclude..." button opens the
// host's include/exclude dialog on the light's list, shadows included.
class LightRolloutProc : public ParamMap2UserDlgProc {
 public:
  // The one procedure serves every light, so it finds its light as the owner of the map's block;
  // without a map, a block or a KeloLight owner it answers FALSE.
  INT_PTR DlgProc(TimeValue, IParamMap2* map, HWND, UINT message, WPARAM wParam, LPARAM) override {
    IParamBlock2* block = map ? map->GetParamBlock() : nullptr;
    auto* light = block ? dynamic_cast<KeloLight*>(block->GetOwner()) : nullptr;
    if (!light)
      return FALSE;
    if (message == WM_INITDIALOG) {
      light->initRollout(map);
      return TRUE;
    }
    // A command's low 16 bits are the control's id.
    if (message == WM_COMMAND && light->excludeButtonId != 0 && int(wParam & 0xffff) == light->excludeButtonId) {
      GetCOREInterface()->DoExclusionListDialog(&light->exclusionList, TRUE);
      return TRUE;
    }
    return FALSE;
  }
};
// Keeps no state of its own; each call reaches the light through the map.
LightRolloutProc rolloutProc;

}  // namespace

void KeloLight::openRollout(IObjParam* ip, HINSTANCE instance, const char* caption, int excludeButtonId) {
  // Stored before the map exists, so the dialog procedure can match the button's commands from the
  // start.
  this->excludeButtonId = excludeButtonId;
  const TemplateExtraControl exclude{TemplateExtraControl::Button, excludeButtonId, "Exclude..."};
  // The generated layout holds the block's controls plus the single extra button, and it is handed
  // back once the map has been made from it.
  DLGTEMPLATE* layout = Pb2TemplateGenerator::GenerateTemplateEx(pblock, caption, 108, &exclude, 1);
  paramMap = CreateCPParamMap2(0, pblock, ip, instance, layout, caption, 0, &rolloutProc, nullptr, ROLLUP_CAT_STANDARD);
  Pb2TemplateGenerator::ReleaseDlgTemplate(layout);
}

void KeloLight::closeRollout() {
  DestroyCPParamMap2(paramMap);
  // Cleared so that paramMap reads null while the roll-out is closed.
  paramMap = nullptr;
}

void KeloLight::cloneInto(KeloLight* copy, RemapDir& remap) {
  BaseClone(this, copy, remap);
  // Reference 0 is the block, so the copy gets its own cloned block.
  copy->ReplaceReference(0, remap.CloneRef(pblock));
  copy->upToDate = upToDate;
}

IOResult KeloLight::Load(ILoad* load) {
  // Reset first, so a scene without chunk 768 loads as not up to date whatever the light held
  // before.
  upToDate = 0;
  // Registered before any chunk is read, so the callback runs even when the load then fails.
  if (PostLoadCallback* callback = postLoadCallback())
    load->RegisterPostLoadCallback(callback);
  IOResult result = IO_OK;
  // Reads sub-chunks until OpenChunk stops answering IO_OK; IO_END means they are used up.
  while ((result = load->OpenChunk()) == IO_OK) {
    switch (load->CurChunkID()) {
      case nameTabChunk: {
        NameTab names;
        result = names.Load(load);
        if (result == IO_OK)
          GetCOREInterface()->ConvertNameTabToExclList(&names, exclusionList);
        break;
      }
      case exclListChunk:
        result = exclusionList.Load(load);
        break;
      case upToDateChunk: {
        int32_t stored = 0;
        ULONG read = 0;
        // A short chunk is a damaged file, not a flag.
        result = load->CurChunkLength() == sizeof stored ? load->Read(&stored, sizeof stored, &read) : IO_ERROR;
        if (result == IO_OK)
          upToDate = stored;
        break;
      }
      default:
        // Unknown chunks are skipped whole by the CloseChunk below.
        break;
    }
    if (result != IO_OK)
      return result;
    load->CloseChunk();
  }
  return result == IO_END ? IO_OK : IO_ERROR;
}

IOResult KeloLight::Save(ISave* save) {
  // Only chunks 512 and 768 are written, never the name table; if the list fails, the flag is not
  // written.
  save->BeginChunk(exclListChunk);
  IOResult result = exclusionList.Save(save);
  save->EndChunk();
  if (result != IO_OK)
    return result;
  save->BeginChunk(upToDateChunk);
  // A fixed 4-byte integer, the exact chunk length that Load insists on.
  const int32_t stored = upToDate;
  ULONG written = 0;
  result = save->Write(&stored, sizeof stored, &written);
  save->EndChunk();
  return result;
}

RefResult KeloLight::NotifyRefChanged(const Interval& changeInterval, RefTargetHandle target, PartID& partId,
                                      RefMessage message, BOOL) {
  if (message == nodeHandleChanged) {
    // During a merge the part is the merge manager.
    exclusionList.OnMerge(reinterpret_cast<IMergeManager*>(partId));
    // The merge message goes no further, and notifyLight never sees it.
    return REF_STOP;
  }
  return notifyLight(changeInterval, target, partId, message);
}

void KeloLight::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) {
  // Left empty when there is no node.
  box.Init();
  if (!node)
    return;
  Box3 local;
  GetLocalBoundBox(t, node, view, local);
  // worldBoxTransform can be overridden; the base uses the node's object transform.
  box = local * worldBoxTransform(t, node);
}

int KeloLight::Display(TimeValue t, INode* node, ViewExp* vpt, int) {
  if (!node || !vpt)
    return 0;
  // Display ignores drawFigure's answer and always reports 1 once it has a node and a view.
  drawFigure(t, node, vpt, false);
  return 1;
}

int KeloLight::HitTest(TimeValue t, INode* node, int type, int crossing, int, IPoint2* p, ViewExp* vpt) {
  if (!node || !vpt)
    return 0;
  // Made for this call only: a region kept between calls would pick around an earlier click.
  HitRegion region;
  // Picks within hitPickDistance pixels of the click.
  MakeHitRegion(region, type, crossing, hitPickDistance, p);
  GraphicsWindow* gw = vpt->getGW();
  const DWORD limits = gw->getRndLimits();
  gw->setHitRegion(&region);
  // Adds picking and drops lighting for the figure's draw calls only.
  gw->setRndLimits((limits | GW_PICK) & ~DWORD(GW_ILLUM));
  const bool hit = drawFigure(t, node, vpt, true);
  gw->setRndLimits(limits);
  // The region lives in this call's frame, so the window must not keep a pointer to it after
  // return.
  gw->setHitRegion(nullptr);
  return hit ? 1 : 0;
}

Matrix3 KeloLight::worldBoxTransform(TimeValue t, INode* node) { return node->GetObjectTM(t); }

FPStatus KeloLight::Invoke(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  // The first parameter of the given type, or null.
  auto param = [p](ParamType2 type) -> const FPValue* {
    // Only the first parameter is looked at; a missing one, or one of another type, gives null.
    return p && !p->params.empty() && p->params[0].type == type ? &p->params[0] : nullptr;
  };
  auto loadList = [&result](Tab<INode*>* list) {
    if (list)
      result.Loadva(TYPE_INODE_TAB_BV, list);
    else
      result.Loadva(TYPE_VALUE);  // "undefined"
  };
  // 0 and 2 read the exclude or include list, 1 and 3 set it, 4 reads the type and 5 sets it; the
  // flag passed is true for the include variants.
  switch (fid) {
    case 0:
    case 2:
      // A list that does not exist answers "undefined" instead of failing.
      loadList(msGetExcludeList(fid == 2));
      return FPS_OK;
    case 1:
    case 3: {
      const FPValue* list = param(TYPE_INODE_TAB_BV);
      if (!list)
        return FPS_FAIL;
      msSetExcludeList(list->n_tab, fid == 3);
      return FPS_OK;
    }
    case 4:
      result.Loadva(TYPE_INT, msGetIncludeExcludeType());
      return FPS_OK;
    case 5: {
      const FPValue* type = param(TYPE_INT);
      if (!type)
        return FPS_FAIL;
      msSetIncludeExcludeType(type->i);
      return FPS_OK;
    }
    default:
      // An unknown id leaves result as it was.
      return FPS_NO_SUCH_FUNCTION;
  }
}

}  // namespace KUtils
