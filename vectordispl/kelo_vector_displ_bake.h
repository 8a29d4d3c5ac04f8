// The vector displacement bake: for each shading sample it finds the point of a target mesh with the sample's
// texture coordinates, and writes the offset to it, in the sample's tangent frame, as the colour.
#pragma once

#include <memory>

#include <hostsdk.h>
#include <kelorender.h>

#include "plugin/one_block_references.h"
#include "plugin/renderer_only_mtl.h"
#include "vectordispl/tex_face_tree.h"

class KeloVectorDisplBake : public OneBlockReferences<RendererOnlyMtl> {
 public:
  // Texture-space faces are laid out at this many units per unit of u and v.
  static constexpr float kTextureScale = 1024.0f;
  // Mirrored faces lie this far below the others, so that the +z ray meets them first.
  static constexpr float kMirroredDepth = -1.28f;
  // The data id under which the target's normal goes to the renderer.
  static constexpr int kTargetNormalDataId = 131;

  // What one update read and built: shading threads read it while the next one is built aside.
  struct Target {
    int channel = 1;
    float amount = 1.0f;
    float shift = -0.5f;
    KUtils::StaticMeshInfo mesh;
    KUtils::TexFaceTree tree;
  };

  KeloVectorDisplBake();

  Class_ID ClassID() override;
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  void GetClassName(TSTR& s) override { s = "KeloVectorDisplBake"; }
  void DeleteThis() override { delete this; }
  using Mtl::GetInterface;
  void* GetInterface(ULONG id) override;

  TSTR SubAnimName(int) override { return TSTR("KeloVectorDisplBake Parameters"); }

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Reset() override;
  Interval Validity(TimeValue t) override;
  void Update(TimeValue t, Interval& valid) override;
  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  Color GetDiffuse(int, BOOL) override { return Color(0.5f, 0.5f, 0.5f); }

  // Only inside the renderer: another renderer's context gets no output at all.
  void Shade(ShadeContext& sc) override;

  // What the last update built (shared with the shading threads still using it).
  std::shared_ptr<const Target> target() const { return std::atomic_load(&target_); }

 private:
  // Fills the tree from the target mesh's faces in texture space; false when the mesh lacks the channel.
  static bool fillTree(Target& target);

  std::shared_ptr<const Target> target_;
  Interval ivalid;
};
