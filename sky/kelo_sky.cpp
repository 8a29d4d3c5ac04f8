/*
 * Colours each shading direction from a sun and sky model and finds sun nodes in the scene. Update
 * takes the sun settings from the scene's sun or from the sky's own parameters, fills whichever of
 * two model slots is not current and then publishes it, so EvalColor reads model() without taking
 * lock_. Validity reruns Update for times outside the cached interval, and Load registers proc to
 * upgrade older files once loading ends.
 */
#include "sky/kelo_sky.h"

#include <kelorender/kelo_shade_context.h>

#include <algorithm>
#include <cmath>

#include "plugin/param_block_registration.h"
#include "plugin/texture_param_dlg.h"
#include "plugin/rollout_param_dlg.h"
#include "sky/class_descs.h"
#include "sky/kelo_sun.h"
#include "sky/param_blocks.h"
#include "sky/param_ids.h"
#include "sky/renderer_settings.h"

namespace {

// Passed to initPBlockDescOnce by every constructor: one flag for all skies.
int skyBlockRegistered = 0;

// The sky's one generated roll-out.
class KeloSkyParamDlg : public TextureParamDlg {
 public:
  KeloSkyParamDlg(KeloSky* sky, HWND editor, IMtlParams* imp) : TextureParamDlg(sky, imp) {
    addMap(createRollout({0, "KeloSky Parameters"}, sky->GetParamBlock(0), imp, editor, "KeloSky Parameters"));
  }
};

KUtils::Vector toVector(const Point3& p) { return KUtils::Vector(p.x, p.y, p.z); }

// The node's z axis at t, normalised; (0, 0, 1) without a node or for an axis of no length.
KUtils::Vector nodeAxis(INode* node, TimeValue t, Interval& valid) {
  const KUtils::Vector up(0.0f, 0.0f, 1.0f);
  if (!node)
    return up;
  // VectorTransform turns the z axis by the node's rotation and scale, without its position.
  const KUtils::Vector z = toVector(node->GetNodeTM(t, &valid).VectorTransform(Point3(0.0f, 0.0f, 1.0f)));
  const float length = std::sqrt(dot(z, z));
  // A z axis scaled to (0, 0, 2) gives (0, 0, 1); a zero, infinite or NaN length gives up.
  return length > 0.0f && std::isfinite(length) ? z / length : up;
}

}  // namespace

KeloSky::KeloSky() : OneBlockReferences(keloSkyClassDesc) {
  initPBlockDescOnce(skyParamBlockDesc(), skyBlockRegistered);
  keloSkyClassDesc.MakeAutoParamBlocks(this);
}

void KeloSky::Update(TimeValue t, Interval& valid) {
  // The whole update runs under lock_, so two updates never pick and fill the same spare slot.
  lock_.enter();
  Interval validity;
  validity.SetInstant(t);
  KUtils::SunParams s;
  int manual = 0;
  if (pblock)
    pblock->GetValue(sky_manual_sun_node, 0, manual, validity);
  if (manual != 1) {
    sunNode_ = KUtils::findSceneSun();
    if (sunNode_)
      KUtils::getSunParamsFromNode(sunNode_, t, s, validity);
  } else {
    // Turbidity, ozone and water are read at time 0 into a scratch interval, so they never narrow
    // the sky's validity; the rest are read at t into validity.
    Interval forever = FOREVER;
    sunNode_ = pblock->GetINode(sky_sun_node, 0);
    pblock->GetValue(sky_sun_turbidity, 0, s.turbidity, forever);
    pblock->GetValue(sky_sun_ozone, 0, s.ozone, forever);
    pblock->GetValue(sky_sun_water, 0, s.waterVapour, forever);
    pblock->GetValue(sky_sun_intensity_multiplier, t, s.intensityMultiplier, validity);
    pblock->GetValue(sky_sun_size_multiplier, t, s.sizeMultiplier, validity);
    pblock->GetValue(sky_sun_invisible, t, s.invisible, validity);
    pblock->GetValue(sky_sky_model, t, s.skyModel, validity);
    pblock->GetValue(sky_indirect_horiz_illum, t, s.horizontalIlluminance, validity);
    KUtils::readRendererSwitches(s);
    s.sunDirection = nodeAxis(sunNode_, t, validity);
  }
  if (s.physicalUnits)
    s.photometricScale = KUtils::skyPhotometricScale(t);
  settings_ = s;

  // A new model beside the current one: threads still reading the current one finish on it.
  const KUtils::SunSkyData* current = current_.load(std::memory_order_relaxed);
  // The slot current_ does not point at is refilled, so current_ never names a model being
  // rebuilt.
  std::unique_ptr<KUtils::SunSkyData>& spare = models_[0].get() == current ? models_[1] : models_[0];
  spare = std::make_unique<KUtils::SunSkyData>();
  KUtils::setupSunSky(*spare, s);
  // A release store, so a thread that loads current_ with acquire sees the model fully set up.
  current_.store(spare.get(), std::memory_order_release);
  ivalid = validity;
  lock_.leave();
  valid &= validity;
}

Interval KeloSky::Validity(TimeValue t) {
  // Only a time outside the cached interval costs a full Update.
  if (!ivalid.InInterval(t)) {
    Interval scratch = FOREVER;
    Update(t, scratch);
  }
  return ivalid;
}

AColor KeloSky::EvalColor(ShadeContext& sc) {
  KUtils::Vector dir = toVector(sc.VectorTo(sc.V(), REF_WORLD));
  dir = normalize(dir);
  // Below the horizon the sky shows its colour just above it.
  dir.z = std::max(dir.z, 0.001f);
  // Normalised again after the clamp: (0.6, 0, -0.8) becomes (0.6, 0, 0.001), then about (1, 0,
  // 0.0017).
  dir = normalize(dir);
  float sunWeight = 0.0f;
  bool noSunDisc = false;
  // Only the renderer's own shade context, recognised by its class ID before the cast, carries a
  // sun disc weight and flags; any other leaves weight 0 with the disc shown.
  if (sc.ClassID() == Class_ID(KUtils::KeloShadeContext::classIdA, KUtils::KeloShadeContext::classIdB)) {
    const KUtils::KeloContext& rc = *static_cast<KUtils::KeloShadeContext&>(sc).context;
    sunWeight = rc.sunDiscWeight;
    noSunDisc = (rc.flags & KUtils::RC_AFTER_DIFFUSE) != 0;
  }
  const KUtils::Color c = KUtils::evalSkyColor(model(), dir, sunWeight, noSunDisc);
  return AColor(c.r, c.g, c.b, 1.0f);
}

float KeloSky::EvalMono(ShadeContext& sc) {
  handOnGBufferId(sc);
  const AColor c = EvalColor(sc);
  // The mean of the three channels: (0.3, 0.6, 0.9) gives 0.6.
  return (c.r + c.g + c.b) / 3.0f;
}

Point3 KeloSky::EvalNormalPerturb(ShadeContext& sc) {
  handOnGBufferId(sc);
  return Point3(0.0f, 0.0f, 0.0f);
}

ParamDlg* KeloSky::CreateParamDlg(HWND editor, IMtlParams* imp) { return new KeloSkyParamDlg(this, editor, imp); }

RefTargetHandle KeloSky::Clone(RemapDir& remap) {
  auto* copy = static_cast<KeloSky*>(TextureGlue::Clone(remap));
  copy->version = version;
  return copy;
}

IOResult KeloSky::Save(ISave* isave) {
  const IOResult base = saveBaseData(*this, isave);
  if (base != IO_OK)
    return base;
  isave->BeginChunk(versionChunk);
  const int32_t stored = version;
  ULONG written = 0;
  const IOResult result = isave->Write(&stored, sizeof stored, &written);
  isave->EndChunk();
  return result;
}

IOResult KeloSky::Load(ILoad* iload) {
  // A file without a version chunk keeps 0 and so gets every upgrade in proc.
  version = 0;
  // proc runs after the whole file is read, when the parameter block is there.
  iload->RegisterPostLoadCallback(this);
  return loadBaseData(*this, iload, [this](ILoad* chunk) {
    if (chunk->CurChunkID() != versionChunk)
      return IO_OK;
    int32_t stored = 0;
    ULONG read = 0;
    // A version of another length is a damaged file.
    if (chunk->CurChunkLength() != sizeof stored)
      return IO_ERROR;
    const IOResult result = chunk->Read(&stored, sizeof stored, &read);
    if (result == IO_OK)
      version = stored;
    return result;
  });
}

void KeloSky::proc(ILoad*) {
  if (!pblock)
    return;
  if (version == 0) {
    version = 1;
    // Flips the manual switch: 0 becomes 1 and any other value 0.
    pblock->SetValue(sky_manual_sun_node, 0, pblock->GetInt(sky_manual_sun_node) == 0 ? 1 : 0);
  }
  // Not an else: a version-0 file also takes this step and ends at 2.
  if (version == 1) {
    version = 2;
    pblock->SetValue(sky_legacy_model, 0, 1);
  }
}

namespace KUtils {

namespace {

bool isSun(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  object = object ? object->FindBaseObject() : nullptr;
  return object && object->ClassID() == kKeloSunClassID;
}

// Depth first, the node before its children, the children from the last to the first.
INode* searchSuns(INode* node, INode*& firstMet) {
  if (isSun(node)) {
    if (!firstMet)
      firstMet = node;
    // The first enabled sun met ends the search; a disabled one is only remembered when it is the
    // first sun.
    if (static_cast<KeloSun*>(node->GetObjectRef()->FindBaseObject())->isEnabled(0))
      return node;
  }
  for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
    if (INode* found = searchSuns(node->GetChildNode(i), firstMet))
      return found;
  return nullptr;
}

}  // namespace

INode* findSceneSun() {
  INode* root = GetCOREInterface()->GetRootNode();
  INode* firstMet = nullptr;
  INode* enabled = root ? searchSuns(root, firstMet) : nullptr;
  // The first enabled sun, else the first sun met even if disabled; null with no root or no sun.
  return enabled ? enabled : firstMet;
}

void getSunParamsFromNode(INode* node, TimeValue t, SunParams& params, Interval& valid) {
  // Reset first, so a node that is not a sun gives default parameters.
  params = SunParams();
  if (isSun(node))
    static_cast<KeloSun*>(node->GetObjectRef()->FindBaseObject())->readSunParams(node, t, params, valid);
}

bool addDefaultSkyEnvironment() {
  Interface* core = GetCOREInterface();
  if (core->GetEnvironmentMap() &&
      MessageBox(core->GetMAXHWnd(), "There already is a map in the Environment slot. Would you like to replace it?",
                 "Kelo Sky", MB_YESNO) != IDYES)
    return false;
  auto* sky = static_cast<Texmap*>(static_cast<Animatable*>(core->CreateInstance(TEXMAP_CLASS_ID, kKeloSkyClassID)));
  if (!sky)
    return false;
  sky->SetName("DefaultKeloSky");
  core->SetEnvironmentMap(sky);
  core->SetUseEnvironmentMap(TRUE);
  return true;
}

}  // namespace KUtils
