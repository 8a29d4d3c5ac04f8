// The physical sky: a texture for the environment slot whose colour in a direction is the sun-sky model's radiance,
// with the sun disc. It follows the scene's sun light, or, with "specify sun node", its own settings and the
// direction of a chosen node.
#pragma once

#include <hostsdk.h>

#include <atomic>
#include <memory>

#include "plugin/one_block_references.h"
#include "plugin/texture_glue.h"
#include "runtime/critical_section.h"
#include "sky/sun_sky.h"

class KeloSky : public OneBlockReferences<TextureGlue<KeloSky>>, public PostLoadCallback {
 public:
  // The scene-format version of new objects; loaded from its own chunk.
  static constexpr int currentVersion = 2;
  static constexpr USHORT versionChunk = 0x4001;

  KeloSky();

  TSTR SubAnimName(int i) override { return i == 0 ? TSTR("Params") : TSTR(); }

  // Sets the model up for t (from the scene's sun or from the sky's own settings) and swaps it in; narrows valid by
  // the model's validity.
  void Update(TimeValue t, Interval& valid) override;
  // The model's validity, updating first only when t lies outside it: render threads may be reading the model.
  Interval Validity(TimeValue t) override;
  AColor EvalColor(ShadeContext& sc) override;
  float EvalMono(ShadeContext& sc) override;
  Point3 EvalNormalPerturb(ShadeContext& sc) override;
  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Scenes of older versions: version 0 kept the meaning of "specify sun node" inverted; version 1 predates the
  // legacy-model switch.
  void proc(ILoad* iload) override;

  // The texture keeps its model across changes: render threads may hold it. The next Update replaces it.
  void clearCache() {}

  // The model EvalColor reads; null before the first Update.
  const KUtils::SunSkyData* model() const { return current_.load(std::memory_order_acquire); }
  // The settings of the last Update and the sun node it used (found or chosen; not referenced).
  const KUtils::SunParams& settings() const { return settings_; }
  INode* sunNode() const { return sunNode_; }
  int version = currentVersion;

 private:
  INode* sunNode_ = nullptr;
  KUtils::SunParams settings_;
  // The current model and the one before it: a render thread that read the pointer just before a swap finishes its
  // evaluation on the old model, which lives until the next swap.
  std::unique_ptr<KUtils::SunSkyData> models_[2];
  std::atomic<const KUtils::SunSkyData*> current_{nullptr};
  KUtils::CriticalSection lock_{KUtils::CriticalSection::init};
};

namespace KUtils {

// The scene's sun: depth first from the root, each node before its children and the children from the last to the
// first; the first sun that is enabled, else the first sun met; null when the scene has none.
INode* findSceneSun();
// Default settings, then the settings of the node's sun when the node holds one.
void getSunParamsFromNode(INode* node, TimeValue t, SunParams& params, Interval& valid);
// Puts a new sky named "DefaultKeloSky" into the scene's environment slot and switches the slot on, after asking
// whether to replace a map already there; false when the answer is No or no sky could be made.
bool addDefaultSkyEnvironment();

}  // namespace KUtils
