// The host's core interface and the interfaces it publishes.
#include "host/core_interface.h"

#include "host/class_directory.h"
#include "host/command_mode.h"
#include "host/excl_list.h"
#include "host/hold.h"
#include "host/mtl.h"
#include "host/node.h"
#include "win/messages.h"

#include "host/tone_operator.h"
#include "host_records.h"
#include "hostsdk_control.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Holds the frames per second, 30 by default. It is atomic so any thread can read or set it, and
// SetFrameRate stores only rates that divide TIME_TICKSPERSEC.
std::atomic<int> frameRate{30};

// The scene's reference to its environment map.
class EnvironmentSlot : public ReferenceMaker {
 public:
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? map : nullptr; }
  // Called by the reference system when ReplaceReference installs a map. Any index other than 0 is
  // ignored.
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0) map = static_cast<Texmap*>(target);
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  Texmap* map = nullptr;
};

// The host's target object: a node for lights and cameras to look at, drawn as a small box.
class TargetObject : public Object {
 public:
  Class_ID ClassID() override { return Class_ID(TARGET_CLASS_ID, 0); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  void InitNodeName(MSTR& name) override { name = "Target"; }
  // A target object evaluates to itself at every time.
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  void DeleteThis() override { delete this; }
};

class CoreInterface;
// Cancelling the hold a node was made in deletes it.
class NodeCreation : public RestoreObj {
 public:
  NodeCreation(CoreInterface& core, INode* node) : core_(core), node_(node) {}
  void Restore(int) override;
  // Redo does nothing, so a node whose creation was cancelled is not made again.
  void Redo() override {}

 private:
  CoreInterface& core_;
  INode* node_;
};

class CoreInterface : public IObjParam {
 public:
  TimeValue GetTime() override { return time.load(); }
  void SetTime(TimeValue t) override { time.store(t); }
  // No renderer is chosen in this headless host.
  Renderer* GetCurrentRenderer() override { return nullptr; }
  void ConvertNameTabToExclList(const NameTab* names, ExclList& list) override {
    // The list is emptied first, so a null name table leaves it empty.
    list.SetSize(0);
    if (!names)
      return;
    // The include flag is copied from the table, and names that match no node are skipped.
    list.SetFlag(NT_INCLUDE, (names->Flags() & NT_INCLUDE) ? TRUE : FALSE);
    for (int i = 0; i < names->Count(); ++i)
      if (INode* node = GetINodeByName((*names)[i]))
        list.AddNode(node);
  }

  INode* GetRootNode() override { return &root; }
  Texmap* GetEnvironmentMap() override { return environment.map; }
  // Goes through ReplaceReference, and the slot's SetReference then stores the map; the field is
  // never assigned directly.
  void SetEnvironmentMap(Texmap* map) override { environment.ReplaceReference(0, map); }
  BOOL GetUseEnvironmentMap() override { return useEnvironment; }
  void SetUseEnvironmentMap(BOOL onOff) override { useEnvironment = onOff; }
  void* CreateInstance(SClass_ID superClassId, Class_ID classId) override {
    // Target objects are built directly, without the directory. Every other class is looked up by
    // both IDs, and an unknown pair gives null.
    if (superClassId == GEOMOBJECT_CLASS_ID && classId == Class_ID(TARGET_CLASS_ID, 0))
      return new TargetObject();
    ClassDesc* desc = ClassDirectory::Instance().Find(superClassId, classId);
    return desc ? desc->Create(FALSE) : nullptr;
  }
  // The headless host's main window is a handle of its own that no dialog uses.
  HWND GetMAXHWnd() override { return reinterpret_cast<HWND>(&root); }

  void PushCommandMode(CommandMode* mode) override {
    if (!mode)
      return;
    // Only the mode on top is entered. The previous top is exited before the new mode is pushed
    // and entered, and a null mode is ignored.
    if (!modes.empty())
      modes.back()->ExitMode();
    modes.push_back(mode);
    mode->EnterMode();
  }
  void RemoveMode(CommandMode* mode) override {
    const auto found = std::find(modes.begin(), modes.end(), mode);
    if (found == modes.end())
      return;
    // Whether the mode is on top is worked out before erase invalidates the iterator. Removing a
    // lower mode erases it without calling ExitMode. Removing the top mode exits it and re-enters
    // the new top, if any.
    const bool onTop = found + 1 == modes.end();
    modes.erase(found);
    if (!onTop)
      return;
    mode->ExitMode();
    if (!modes.empty())
      modes.back()->EnterMode();
  }
  CommandMode* GetCommandMode() override { return modes.empty() ? nullptr : modes.back(); }

  // The headless host has one viewport, whatever the window.
  ViewExp* GetViewport(HWND) override { return &viewport; }
  void ReleaseViewport(ViewExp*) override {}
  BOOL SetActiveViewport(HWND hwnd) override {
    // Answers TRUE only when the handle differs from the last one set. Setting the same handle
    // twice gives TRUE, then FALSE.
    const BOOL changed = hwnd != activeViewport;
    activeViewport = hwnd;
    return changed;
  }
  // Its view looks straight at the construction plane, and it has no grid objects.
  BOOL IsCPEdgeOnInView() override { return FALSE; }
  void TrackImplicitGrid(IPoint2) override {}
  void CommitImplicitGrid(IPoint2, int) override {}
  void ReleaseImplicitGrid() override {}
  DWORD GetHideByCategoryFlags() override { return hideByCategory; }
  void SetHideByCategoryFlags(DWORD flags) override { hideByCategory = flags; }

  INode* CreateObjectNode(Object* object) override {
    // The unique_ptr keeps the node owned until it is moved into made.
    auto node = std::make_unique<INode>();
    node->SetObjectRef(object);
    MSTR base;
    if (object)
      object->InitNodeName(base);
    char name[32];
    // The counter is shared by all nodes, is increased before formatting, and is never reused. It
    // is padded to three digits and appended to the object's base name, so a target object made as
    // the first node is named "Target001", and a node with no object gets the number alone.
    std::snprintf(name, sizeof name, "%03d", ++nodeNumber);
    node->SetName((std::string(base.data()) + name).c_str());
    root.AttachChild(node.get());
    made.push_back(std::move(node));
    // A NodeCreation is recorded only while a hold is open, and cancelling that hold deletes the
    // node through DeleteNode.
    if (theHold.Holding())
      theHold.Put(new NodeCreation(*this, made.back().get()));
    return made.back().get();
  }
  void DeleteNode(INode* node) override {
    const auto found = std::find_if(made.begin(), made.end(), [node](const auto& n) { return n.get() == node; });
    // Only nodes made by CreateObjectNode are deleted; any other node is ignored.
    if (found == made.end())
      return;
    // The node's end unbinds the nodes aiming at it and takes it out of the exclusion lists.
    Object* object = node->GetObjectRef();
    made.erase(found);
    if (object)
      object->DeleteThis();
  }
  void SelectNode(INode* node, int clearSelection) override {
    if (clearSelection)
      clearSelected(&root);
    if (node)
      node->SetSelected(1);
  }
  void BindToTarget(INode* node, INode* target) override {
    if (node)
      node->SetTarget(target);
  }
  void AddLightToScene(INode*) override {}
  void RedrawViews(TimeValue t) override {
    // The requested redraw time is recorded under the records' lock.
    std::lock_guard<std::mutex> guard(hostRecords().lock);
    hostRecords().redraws.push_back(t);
  }
  int DoExclusionListDialog(ExclList* list, BOOL doShadows) override {
    std::lock_guard<std::mutex> guard(hostRecords().lock);
    hostRecords().exclusionDialogs.push_back({list, doShadows});
    // The request is recorded, no dialog is shown, and the answer is always IDOK.
    return IDOK;
  }
  // The construction plane is the world's XY plane.
  void SetNodeTMRelConstPlane(INode* node, Matrix3& tm) override {
    if (node)
      node->SetNodeTM(GetTime(), tm);
  }

  static void clearSelected(INode* node) {
    node->SetSelected(0);
    for (int i = 0; i < node->NumberOfChildren(); ++i)
      clearSelected(node->GetChildNode(i));
  }

  std::atomic<TimeValue> time{0};
  INode root;
  std::vector<CommandMode*> modes;
  ViewExp viewport;
  HWND activeViewport = nullptr;
  DWORD hideByCategory = 0;
  // The nodes made for the scene, each owning its object; a node made is named with the next number.
  std::vector<std::unique_ptr<INode>> made;
  int nodeNumber = 0;
  EnvironmentSlot environment;
  BOOL useEnvironment = FALSE;
};

CoreInterface& core() {
  static CoreInterface instance;
  return instance;
}

// Defined here because the call to DeleteNode needs CoreInterface to be complete.
void NodeCreation::Restore(int) { core_.DeleteNode(node_); }

class Exposures : public ExposureManager {
 public:
  ToneOperator* GetToneOperator() override { return current.load(); }
  // The pointer is atomic, so any thread can swap the current operator.
  void SetToneOperator(ToneOperator* op) override { current.store(op); }

  std::atomic<ToneOperator*> current{nullptr};
};

ExposureManager& exposureManager() {
  static Exposures instance;
  return instance;
}

}  // namespace

// Every call returns the same core, which is built on the first call.
Interface* GetCOREInterface() { return &core(); }

FPInterface* GetCOREInterface(Interface_ID id) {
  // Only the exposure manager's ID gives an interface; any other ID gives null.
  if (id == EXPOSURE_MANAGER_INTERFACE)
    return &exposureManager();
  return nullptr;
}

int GetFrameRate() { return frameRate.load(); }

namespace HostControl {

void SetFrameRate(int framesPerSecond) {
  // Zero, negative rates and rates that do not divide a second's ticks are ignored, so the
  // previous rate stays. An accepted rate makes each frame a whole number of ticks: the test keeps
  // 25 and rejects 7.
  if (framesPerSecond > 0 && TIME_TICKSPERSEC % framesPerSecond == 0)
    frameRate.store(framesPerSecond);
}


}  // namespace HostControl
