// The common layer of the system's light objects: interface lookup, the exclusion list with its scene chunks and
// merge handling, the include/exclude scripting dispatcher, the world box and the neutral answers to the host's
// light queries.
#pragma once

#include <kelorender/render_light_interface.h>

#include "host/iosave.h"
#include "host/paramblock.h"
#include "plugin/one_block_references.h"

namespace KUtils {

// The light's parameters are one block, reference 0 and sub-animatable 0.
class KeloLight : public OneBlockReferences<KRenderLightInterface> {
 public:
  // Scene chunks: the older name table, the exclusion list, the up-to-date flag.
  static constexpr USHORT nameTabChunk = 256, exclListChunk = 512, upToDateChunk = 768;
  // The node-handle-changed message of a merge.
  static constexpr RefMessage nodeHandleChanged = 563;
  // How far from a click, in pixels, the figure is still picked.
  static constexpr int hitPickDistance = 4;

  explicit KeloLight(ClassDesc* classDesc) : OneBlockReferences(classDesc) {}

  BaseInterface* GetInterface(Interface_ID id) override;
  void* GetInterface(ULONG id) override { return GenLight::GetInterface(id); }
  ExclList* GetExclList() override { return &exclusionList; }
  ExclList& GetExclusionList() override { return exclusionList; }
  void SetExclusionList(ExclList& list) override { exclusionList = list; }
  BOOL Include() override { return exclusionList.TestFlag(NT_INCLUDE); }

  // Chunk 256 (older scenes) or 512, and 768; a post-load callback where the light has one.
  IOResult Load(ILoad* load) override;
  IOResult Save(ISave* save) override;
  // A merge remaps the exclusion list's nodes; other messages go to the light.
  RefResult NotifyRefChanged(const Interval& changeInterval, RefTargetHandle target, PartID& partId,
                             RefMessage message, BOOL propagate) override;
  void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
  // The light's viewport figure; 0 without a node or view.
  int Display(TimeValue t, INode* node, ViewExp* vpt, int flags) override;
  // Whether the figure passes within 4 pixels of the point (or through the region); 0 without a node or view.
  int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) override;
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  Interval ObjectValidity(TimeValue) override { return FOREVER; }

  // The include/exclude functions by id: 0-5 answer FPS_OK, others FPS_NO_SUCH_FUNCTION; a call without the
  // parameter it needs, or with one of another type, fails.
  FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  // Neutral answers of the host's light queries.
  Point3 GetRGBColor(TimeValue, Interval&) override { return Point3(1.0f, 1.0f, 1.0f); }
  float GetIntensity(TimeValue, Interval&) override { return 1.0f; }
  float GetShadMult(TimeValue, Interval&) override { return 1.0f; }
  float GetHotspot(TimeValue, Interval&) override { return 0.0f; }
  float GetFallsize(TimeValue, Interval&) override { return 0.0f; }
  float GetAtten(TimeValue, int, Interval&) override { return 0.0f; }
  float GetTDist(TimeValue, Interval&) override { return 0.0f; }
  float GetAspect(TimeValue, Interval&) override { return 0.0f; }
  float GetMapBias(TimeValue, Interval&) override { return 0.0f; }
  float GetMapRange(TimeValue, Interval&) override { return 0.0f; }
  Point3 GetShadColor(TimeValue, Interval&) override { return Point3(); }

  // The lights' descriptors read the block.
  using OneBlockReferences::pblock;
  IParamMap2* paramMap = nullptr;  // the roll-out while it is open
  int excludeButtonId = 0;         // the roll-out's "Exclude..." button; 0 before it first opened
  // Sets the roll-out's controls up when it opens.
  virtual void initRollout(IParamMap2*) {}

 protected:
  // The roll-out generated from the block, with the "Exclude..." button after its controls, in the command panel.
  void openRollout(IObjParam* ip, HINSTANCE instance, const char* caption, int excludeButtonId);
  void closeRollout();
  // Clone's common part: the host's base cloning, the block cloned through the remap directory, the flag copied.
  void cloneInto(KeloLight* copy, RemapDir& remap);
  // The light's viewport figure in the node's object space. When hitTest is set the window picks with its hit
  // region, and the answer is whether the figure was hit.
  virtual bool drawFigure(TimeValue, INode*, ViewExp*, bool /*hitTest*/) { return false; }
  // What takes the local box into the world: the node's object transform.
  virtual Matrix3 worldBoxTransform(TimeValue t, INode* node);
  // The light's own change handling.
  virtual RefResult notifyLight(const Interval&, RefTargetHandle, PartID&, RefMessage) { return REF_SUCCEED; }
  // The callback a load registers, null for lights without one.
  virtual PostLoadCallback* postLoadCallback() { return nullptr; }
};

}  // namespace KUtils
