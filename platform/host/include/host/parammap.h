// Parameter maps: the roll-outs that show a block's parameters. Headless here: a map records what it
// would show (HostControl::Rollouts) and the invalidations it receives.
#pragma once

#include "host/host_types.h"
#include "host/mstr.h"
#include "win/dialog.h"

#include <cstddef>
#include <utility>
#include <vector>

class IParamBlock2;
class IParamMap2;
class IMtlParams;
class IObjParam;
class TexDADMgr;
class MtlDADMgr;

#define ROLLUP_CAT_STANDARD 4000

// A roll-out's own message handler.
class ParamMap2UserDlgProc {
 public:
  virtual ~ParamMap2UserDlgProc() = default;
  virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam) = 0;
  virtual void DeleteThis() {}
};

class IParamMap2 {
 public:
  virtual ~IParamMap2() = default;
  virtual IParamBlock2* GetParamBlock() = 0;
  // Shows another block of the same descriptor; null leaves the map without a block.
  virtual void SetParamBlock(IParamBlock2* block) = 0;
  // Refreshes the control of one parameter (recorded), or every control.
  virtual void Invalidate(ParamID id, int tabIndex = 0) = 0;
  virtual void Invalidate() = 0;
  virtual void Enable(ParamID id, BOOL onOff, int tabIndex = 0) = 0;
  virtual HWND GetHWnd() = 0;
};

// Creates the roll-out of map `mapId` of `block` on a dialog template and registers it with the block;
// answers null when the block is missing or already has an open map of that id. The roll-out's dialog procedure,
// if any, gets WM_INITDIALOG at once.
IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* block, IMtlParams* materialParams, HINSTANCE instance,
                             HWND parent, TexDADMgr* textureDragDrop, MtlDADMgr* materialDragDrop,
                             DLGTEMPLATE* dialogTemplate, const MCHAR* title, DWORD rollupFlags,
                             ParamMap2UserDlgProc* dialogProc = nullptr, HWND oldRollup = nullptr,
                             int category = ROLLUP_CAT_STANDARD);
// The same on the library's dialog resource `dialogResource` (an integer id, MAKEINTRESOURCEA).
IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* block, IMtlParams* materialParams, HINSTANCE instance,
                             HWND parent, TexDADMgr* textureDragDrop, MtlDADMgr* materialDragDrop,
                             const MCHAR* dialogResource, const MCHAR* title, DWORD rollupFlags,
                             ParamMap2UserDlgProc* dialogProc = nullptr, HWND oldRollup = nullptr,
                             int category = ROLLUP_CAT_STANDARD);
// Neither a template nor a dialog: a roll-out without a layout.
inline IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* block, IMtlParams* materialParams, HINSTANCE instance,
                                    HWND parent, TexDADMgr* textureDragDrop, MtlDADMgr* materialDragDrop,
                                    std::nullptr_t, const MCHAR* title, DWORD rollupFlags,
                                    ParamMap2UserDlgProc* dialogProc = nullptr, HWND oldRollup = nullptr,
                                    int category = ROLLUP_CAT_STANDARD) {
  return CreateMParamMap2(mapId, block, materialParams, instance, parent, textureDragDrop, materialDragDrop,
                          static_cast<DLGTEMPLATE*>(nullptr), title, rollupFlags, dialogProc, oldRollup, category);
}
// Closes a roll-out (null is accepted) and unregisters it from its block.
void DestroyMParamMap2(IParamMap2* map);

class IObjParam;
// The roll-out of an object in the command panel, on a dialog template; otherwise as CreateMParamMap2.
IParamMap2* CreateCPParamMap2(MapID mapId, IParamBlock2* block, IObjParam* objectParams, HINSTANCE instance,
                              DLGTEMPLATE* dialogTemplate, const MCHAR* title, DWORD rollupFlags,
                              ParamMap2UserDlgProc* dialogProc = nullptr, HWND oldRollup = nullptr,
                              int category = ROLLUP_CAT_STANDARD);
// The same on the library's dialog resource `dialogResource` (an integer id, MAKEINTRESOURCEA).
IParamMap2* CreateCPParamMap2(MapID mapId, IParamBlock2* block, IObjParam* objectParams, HINSTANCE instance,
                              const MCHAR* dialogResource, const MCHAR* title, DWORD rollupFlags,
                              ParamMap2UserDlgProc* dialogProc = nullptr, HWND oldRollup = nullptr,
                              int category = ROLLUP_CAT_STANDARD);
void DestroyCPParamMap2(IParamMap2* map);
