// Steering and records of the host and Windows stand-ins, for tests and tools. Plug-in code never
// includes this header.
#pragma once

#include "host/host_types.h"
#include "host/simple_mesh_object.h"
#include "win/dialog.h"
#include "win/image_list.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ClassDesc2;
class ExclList;
class ParamBlockDesc2;
class IParamBlock2;
class IParamMap2;
class IMtlParams;
class ParamMap2UserDlgProc;
struct ResourceDialog;

namespace HostControl {

// Image lists.
struct ImageListImage {
  std::vector<BYTE> pixels;  // width x height x 3 bytes, rows top to bottom
  std::vector<BYTE> mask;    // the same layout, empty without a mask
};
struct ImageListInfo {
  int width = 0;
  int height = 0;
  UINT flags = 0;
  std::vector<ImageListImage> images;
};
// Makes ImageList_Create answer null and/or ImageList_Add answer -1 until switched off again.
void SetImageListFailures(bool failCreate, bool failAdd);
int LiveImageLists();
bool ImageListContents(HIMAGELIST list, ImageListInfo& info);

// Start-up calls.
int InitCommonControlsCalls();
int InitCustomControlsCalls();
int DisableThreadLibraryCallsCalls();

// The processor count GetSystemInfo reports; 0 restores the machine's.
void SetProcessorCount(int count);

// Messages.
struct MessageBoxCall {
  std::string text;
  std::string caption;
  UINT type = 0;
};
void SetMessageBoxAnswer(int answer);
// Answers for the next message boxes, one each in order; then the set answer again. ClearMessages drops those left.
void QueueMessageBoxAnswers(std::initializer_list<int> answers);
std::vector<MessageBoxCall> MessageBoxCalls();
std::vector<std::string> DebugOutput();
void ClearMessages();

// Drop-down lists: the items of a dialog's list control, in order, each with its data.
struct ListItem {
  std::string text;
  LPARAM data = 0;
};
std::vector<ListItem> ListItems(HWND dialog, int controlId);
// The text a dialog's control was given last (empty when none).
std::string DialogItemText(HWND dialog, int controlId);
// Forgets the lists of a dialog that is gone.
void ForgetDialog(HWND dialog);

// User-interface invalidations and roll-outs.
struct InvalidateUICall {
  const ClassDesc2* classDesc = nullptr;
  const ParamBlockDesc2* blockDesc = nullptr;
  ParamID id = -1;
  int tabIndex = -1;
};
std::vector<InvalidateUICall> InvalidateUICalls();

struct Rollout {
  const IParamMap2* map = nullptr;  // valid only while open
  bool open = false;
  MapID mapId = 0;
  const IParamBlock2* block = nullptr;
  const IMtlParams* materialParams = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  bool hadTemplate = false;
  int dialogResource = 0;  // the library's dialog the roll-out was made on; 0 for a template
  const ResourceDialog* dialog = nullptr;  // that dialog as the library keeps it
  std::vector<int> unboundControls;  // control ids of the map's parameters that the dialog lacks
  DLGTEMPLATE templateHeader{};  // a copy: the template itself is released after the map is made
  std::string title;
  DWORD rollupFlags = 0;
  const ParamMap2UserDlgProc* dialogProc = nullptr;
  HWND window = nullptr;  // the roll-out's dialog, while open
  int category = 0;
  std::vector<std::pair<ParamID, int>> invalidated;  // (parameter id, table index); -1 id: whole map
  std::map<ParamID, bool> enabled;  // the latest Enable of each parameter's control
};
// Every roll-out created since the last ClearRecords, in creation order.
std::vector<Rollout> Rollouts();

// The host's animate mode: while on, setting an animatable parameter sets a key at that time.
void SetAnimating(bool on);

// The include/exclude dialogs opened, in order, and the times the viewports were redrawn at.
struct ExclusionDialogCall {
  const ExclList* list = nullptr;
  BOOL doShadows = FALSE;
};
std::vector<ExclusionDialogCall> ExclusionDialogCalls();
std::vector<TimeValue> Redraws();

// The scene's frame rate (frames per second; 30 at start). A rate that does not divide the ticks of a second
// evenly is ignored.
void SetFrameRate(int framesPerSecond);

// Metres per scene unit (1 at start).
void SetMasterScale(double metres);
// The folders external files are looked for in, in order (none at start).
void SetExternalFileFolders(std::vector<std::string> folders);

// The names of the undo steps accepted so far, oldest first.
std::vector<std::string> UndoSteps();

// Forgets the recorded calls, invalidations and roll-outs (open maps stay usable).
void ClearRecords();

}  // namespace HostControl
