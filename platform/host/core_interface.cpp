// The host's core interface and the interfaces it publishes.
#include "host/core_interface.h"

#include "host/class_directory.h"
#include "host/excl_list.h"
#include "host/mtl.h"
#include "host/node.h"

#include "host/tone_operator.h"
#include "hostsdk_control.h"

#include <atomic>

namespace {

std::atomic<int> frameRate{30};

// The scene's reference to its environment map.
class EnvironmentSlot : public ReferenceMaker {
 public:
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? map : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0) map = static_cast<Texmap*>(target);
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  Texmap* map = nullptr;
};

class CoreInterface : public Interface {
 public:
  TimeValue GetTime() override { return time.load(); }
  void SetTime(TimeValue t) override { time.store(t); }
  Renderer* GetCurrentRenderer() override { return renderer.load(); }
  void ConvertNameTabToExclList(const NameTab* names, ExclList& list) override {
    list.SetSize(0);
    if (!names)
      return;
    list.SetFlag(NT_INCLUDE, (names->Flags() & NT_INCLUDE) ? TRUE : FALSE);
    for (int i = 0; i < names->Count(); ++i)
      if (INode* node = GetINodeByName((*names)[i]))
        list.AddNode(node);
  }

  INode* GetRootNode() override { return &root; }
  Texmap* GetEnvironmentMap() override { return environment.map; }
  void SetEnvironmentMap(Texmap* map) override { environment.ReplaceReference(0, map); }
  BOOL GetUseEnvironmentMap() override { return useEnvironment; }
  void SetUseEnvironmentMap(BOOL onOff) override { useEnvironment = onOff; }
  void* CreateInstance(SClass_ID superClassId, Class_ID classId) override {
    ClassDesc* desc = ClassDirectory::Instance().Find(superClassId, classId);
    return desc ? desc->Create(FALSE) : nullptr;
  }
  // The headless host's main window is a handle of its own that no dialog uses.
  HWND GetMAXHWnd() override { return reinterpret_cast<HWND>(&root); }

  std::atomic<TimeValue> time{0};
  std::atomic<Renderer*> renderer{nullptr};
  INode root;
  EnvironmentSlot environment;
  BOOL useEnvironment = FALSE;
};

CoreInterface& core() {
  static CoreInterface instance;
  return instance;
}

class Exposures : public ExposureManager {
 public:
  ToneOperator* GetToneOperator() override { return current.load(); }
  void SetToneOperator(ToneOperator* op) override { current.store(op); }

  std::atomic<ToneOperator*> current{nullptr};
};

ExposureManager& exposureManager() {
  static Exposures instance;
  return instance;
}

}  // namespace

Interface* GetCOREInterface() { return &core(); }

FPInterface* GetCOREInterface(Interface_ID id) {
  if (id == EXPOSURE_MANAGER_INTERFACE)
    return &exposureManager();
  return nullptr;
}

int GetFrameRate() { return frameRate.load(); }
int GetTicksPerFrame() { return TIME_TICKSPERSEC / GetFrameRate(); }

namespace HostControl {

void SetFrameRate(int framesPerSecond) {
  if (framesPerSecond > 0 && TIME_TICKSPERSEC % framesPerSecond == 0)
    frameRate.store(framesPerSecond);
}

void SetCurrentRenderer(Renderer* renderer) { core().renderer.store(renderer); }

}  // namespace HostControl
