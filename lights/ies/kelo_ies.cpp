// The IES light object: its parameters, the profile it reads and the host's light queries.
#include "lights/ies/kelo_ies.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <windows.h>

#include "host/animate.h"
#include "host/control.h"
#include "host/core_interface.h"
#include "host/macro_recorder.h"
#include "host/node.h"
#include "lightbase/find_referencing_node.h"
#include "lightbase/light_create_callback.h"
#include "lightbase/light_figure.h"
#include "lights/color_temperature.h"
#include "lights/ies/ies_create_mode.h"
#include "lights/ies/ies_figure.h"
#include "lights/ies/ies_light_desc.h"
#include "lights/ies/ies_params.h"
#include "lights/ies/param_ids.h"
#include "plugin/module.h"
#include "plugin/param_block_registration.h"

namespace {

// Each constructor passes this flag, shared by every IES light, to initPBlockDescOnce together
// with the block description.
int blockRegistered = 0;

// Tells the views that the object's parts (here its target) changed.
constexpr RefMessage kSubObjectTypesChanged = 529;
// The light state's extra flags: a question the viewport asks with exactly 0x100, and the IES light's answer.
constexpr DWORD kExtraFlagsQuestion = 0x100, kExtraFlagsAnswer = 0x20;

}  // namespace

std::string lastIESPath;

// For example "C:\\lamps\\wall.ies" gives "wall.ies". A path with no separator comes back whole,
// and one ending in a separator gives an empty name.
std::string fileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name is cut at its first dot, so "street.lamp.ies" gives "street". A name that starts with a
// dot gives an empty caption, not "None".
std::string fileButtonCaption(const char* path) {
  if (!path || !*path)
    return "None";
  const std::string name = fileNamePart(path);
  return name.substr(0, name.find('.'));
}

// The caption goes on the dialog item whose id is the first control id of the `ies_file`
// definition. Without a map or block nothing happens.
void showFileCaption(IParamMap2* map) {
  IParamBlock2* pb = map ? map->GetParamBlock() : nullptr;
  if (pb)
    SetDlgItemText(map->GetHWnd(), iesParams.GetParamDef(pb_ies_file)->ui.controlIds[0],
                   fileButtonCaption(pb->GetStr(pb_ies_file, 0)).c_str());
}

void enableShapeControls(IParamMap2* map) {
  IParamBlock2* pb = map ? map->GetParamBlock() : nullptr;
  if (pb)
    map->Enable(pb_shape_subdivs, pb->GetInt(pb_use_light_shape, 0));
}

// Exactly one of the two controls is enabled: temperature mode enables the temperature and
// disables the colour swatch.
void enableColorControls(IParamMap2* map) {
  IParamBlock2* pb = map ? map->GetParamBlock() : nullptr;
  if (!pb)
    return;
  const bool temperature = pb->GetInt(pb_color_mode, 0) == kColorModeTemperature;
  map->Enable(pb_color_temperature, temperature);
  map->Enable(pb_color, !temperature);
}

// With nothrow a failed allocation returns null to the host instead of throwing.
void* KeloIESClassDesc::Create(BOOL) { return new (std::nothrow) KeloIES(); }

HINSTANCE KeloIESClassDesc::HInstance() { return hInstance; }

int KeloIESClassDesc::BeginCreate(Interface* ip) { return keloIESCreateMode.begin(ip); }

int KeloIESClassDesc::EndCreate(Interface* ip) {
  keloIESCreateMode.end(ip);
  return TRUE;
}

// The block description is set up before MakeAutoParamBlocks builds this light's blocks from the
// class description.
KeloIES::KeloIES() : KeloLight(&iesClassDesc) {
  initPBlockDescOnce(iesParams, blockRegistered);
  upToDate = 0;
  iesClassDesc.MakeAutoParamBlocks(this);
}

KeloIES::~KeloIES() = default;

ReferenceTarget* KeloIES::Clone(RemapDir& remap) {
  auto* copy = new KeloIES();
  cloneInto(copy, remap);
  return copy;
}

void KeloIES::BeginEditParams(IObjParam* ip, ULONG, Animatable*) {
  openRollout(ip, hInstance, "KeloIES Parameters", iesExcludeButtonId);
}

// Brings the file caption and the enable states in line with the block whenever the roll-out
// opens.
void KeloIES::initRollout(IParamMap2* map) {
  showFileCaption(map);
  enableShapeControls(map);
  enableColorControls(map);
}

void KeloIES::SetUseLight(int on) { pblock->SetValue(pb_enabled, 0, on ? TRUE : FALSE); }
BOOL KeloIES::GetUseLight() { return pblock->GetInt(pb_enabled, 0); }
float KeloIES::GetTDist(TimeValue t, Interval& valid) {
  float d = 0.0f;
  pblock->GetValue(pb_target_distance, t, d, valid);
  return d;
}
void KeloIES::SetTDist(TimeValue t, float distance) {
  // The distance follows where the target is: it is never a key of an animation, nor a line of the user's script.
  SuspendAnimate();
  AnimateOff();
  // The recorder is enabled again only if it was enabled before, so a disabled recorder stays
  // disabled.
  const BOOL recording = macroRecorder->Enabled();
  if (recording)
    macroRecorder->Disable();
  pblock->SetValue(pb_target_distance, t, distance);
  if (recording)
    macroRecorder->Enable();
  ResumeAnimate();
}
float KeloIES::GetMapBias(TimeValue t, Interval& valid) {
  float bias = 0.0f;
  pblock->GetValue(pb_shadow_bias, t, bias, valid);
  return bias;
}
void KeloIES::SetMapBias(TimeValue t, float bias) { pblock->SetValue(pb_shadow_bias, t, bias); }
// The ray bias and the map bias share the one `shadow_bias` parameter, read here at time 0.
float KeloIES::GetRayBias() { return pblock->GetFloat(pb_shadow_bias, 0); }
void KeloIES::SetAffectDiffuse(BOOL on) { pblock->SetValue(pb_affect_diffuse, 0, on ? TRUE : FALSE); }
BOOL KeloIES::GetAffectDiffuse() { return pblock->GetInt(pb_affect_diffuse, 0); }
void KeloIES::SetAffectSpecular(BOOL on) { pblock->SetValue(pb_affect_specular, 0, on ? TRUE : FALSE); }
BOOL KeloIES::GetAffectSpecular() { return pblock->GetInt(pb_affect_specular, 0); }

ObjLightDesc* KeloIES::CreateLightDesc(INode* node, BOOL) { return new KeloIESObjLightDesc(node, this); }

void KeloIES::loadProfileFromParam(bool setPower) {
  const char* file = pblock->GetStr(pb_ies_file, 0);
  if (profileLoaded || !file || !*file)
    return;
  MSTR path(file);
  if (!IPathConfigMgr::GetPathConfigMgr()->SearchForExternalFiles(path))
    return;
  // A fresh record replaces the old one whole: a render still holding the old one keeps reading it.
  auto fresh = std::make_shared<IESProfile>();
  const KUtils::ErrorChain error = loadIESProfile(*fresh, path);
  // The flag is set even when the read fails, so a broken file is not read again until fileChanged
  // clears the flag.
  profileLoaded = 1;
  // A file that does not read leaves no table, so the light is uniform; what its header gave (the luminous
  // shape and its size) stays for the figure and the soft shadows.
  profile_ = fresh;
  // A file of absolute photometry states no lumens (-1): the power stays as the user set it.
  if (setPower && !error.isError() && fresh->totalLumens > 0.0f)
    pblock->SetValue(pb_power, 0, getTotalLumens(*fresh));
}

// Loading passes false so the saved power stands. Recording the file name means that choosing the
// same name again later does not overwrite the power either.
void KeloIES::AfterLoad::proc(ILoad*) {
  light.loadProfileFromParam(false);
  const char* file = light.pblock ? light.pblock->GetStr(pb_ies_file, 0) : nullptr;
  light.lastFileName = file ? fileNamePart(file) : std::string();
}

// The viewports get a plain omni light at the identity transform with no cone and no attenuation.
// Only the enabled, colour and power reads narrow `valid`.
RefResult KeloIES::EvalLightState(TimeValue t, Interval& valid, LightState* ls) {
  ls->type = OMNI_LGT;
  ls->tm.IdentityMatrix();
  int on = 0;
  pblock->GetValue(pb_enabled, t, on, valid);
  ls->on = on ? TRUE : FALSE;
  ::Color color;
  pblock->GetValue(pb_color, t, color, valid);
  float power = 0.0f;
  pblock->GetValue(pb_power, t, power, valid);
  if (on) {
    // The colour is divided by its channel mean. For example (0.1, 0.2, 0.4), whose mean is
    // 0.2333, becomes about (0.43, 0.86, 1.71).
    ls->color = colorOverMean(color);
    // For example power 1700 at 1 metre a unit and a physical scale of 1500 gives 1700 / 39.478 *
    // pi / 1 / 1500, about 0.0902.
    ls->intens = iesViewportIntensity(power, sceneMetresPerUnit(), physicalScale(t));
  } else {
    ls->color = ::Color();
    ls->intens = 0.0f;
  }
  ls->hotsize = ls->fallsize = 0.0f;
  ls->useNearAtten = ls->useAtten = 0;
  ls->nearAttenStart = ls->attenStart = 1.0f;
  // With attenuation off this end is never reached, so the viewport light has no falloff.
  ls->nearAttenEnd = ls->attenEnd = 1e20f;
  ls->shape = 1;
  ls->aspect = 1.0f;
  ls->overshoot = FALSE;
  ls->shadow = pblock->GetInt(pb_cast_shadows, t);
  ls->affectDiffuse = pblock->GetInt(pb_affect_diffuse, t);
  ls->affectSpecular = pblock->GetInt(pb_affect_specular, t);
  ls->ambientOnly = FALSE;
  if (ls->extra == kExtraFlagsQuestion)
    ls->extra |= kExtraFlagsAnswer;
  return REF_SUCCEED;
}

RefResult KeloIES::notifyLight(const Interval&, RefTargetHandle target, PartID&, RefMessage message) {
  // Only change notices from this light's own block are handled; every other message passes
  // through untouched.
  if (message != REFMSG_CHANGE || !target || target != pblock)
    return REF_SUCCEED;
  const ParamID id = pblock->LastNotifyParamID();
  switch (id) {
    // Each handled parameter is followed below by invalidating its roll-out control; the colour
    // recomputations use the current time, not the notice's interval.
    case pb_ies_file:
      fileChanged();
      break;
    case pb_color_temperature:
      colorChanged(GetCOREInterface()->GetTime());
      break;
    case pb_use_light_shape:
      enableShapeControls(paramMap);
      break;
    case pb_color_mode:
      colorChanged(GetCOREInterface()->GetTime());
      enableColorControls(paramMap);
      break;
    case pb_targeted:
      targetedChanged(GetCOREInterface()->GetTime());
      break;
    default:
      break;
  }
  iesClassDesc.InvalidateUI(&iesParams, id);
  return REF_SUCCEED;
}

// The power follows the file only when the file-name part differs from the last one, so the same
// name chosen from another folder keeps the user's power. Clearing profileLoaded forces the new
// file to be read.
void KeloIES::fileChanged() {
  const char* file = pblock->GetStr(pb_ies_file, 0);
  const std::string path = file ? file : "";
  const std::string name = fileNamePart(path);
  const bool renamed = name != lastFileName;
  lastFileName = name;
  profileLoaded = 0;
  loadProfileFromParam(renamed);
  showFileCaption(paramMap);
  // This is stored even when the path is empty. SetInitFile makes the file dialog of every IES
  // light open at it.
  lastIESPath = path;
  iesParams.SetInitFile(pb_ies_file, lastIESPath.c_str());
}

// The colour is scaled so its largest channel is 1, e.g. (0.5, 0.25, 0.1) becomes (1, 0.5, 0.2). A
// colour with no positive channel leaves `color` as it was, which avoids dividing by zero.
void KeloIES::colorChanged(TimeValue t) {
  if (pblock->GetInt(pb_color_mode, t) != kColorModeTemperature)
    return;
  const KUtils::Color c = KUtils::temperatureToRGB(pblock->GetFloat(pb_color_temperature, t));
  const float largest = std::max(c.r, std::max(c.g, c.b));
  if (largest > 0.0f)
    pblock->SetValue(pb_color, t, ::Color(c.r / largest, c.g / largest, c.b / largest));
}

void KeloIES::targetedChanged(TimeValue t) {
  const bool targeted = pblock->GetInt(pb_targeted, t) != 0;
  // Undoing the switch makes or removes the target again by itself: the target's own changes stay out of the hold.
  theHold.Suspend();
  for (INode* node : KUtils::findReferencingNodes(this)) {
    if (targeted)
      createTarget(node, t);
    else
      removeTarget(node, t);
  }
  theHold.Resume();
  // Dependents hear of the change and then of the changed sub-object types before the views redraw
  // at t.
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  NotifyDependents(FOREVER, PART_ALL, kSubObjectTypesChanged);
  GetCOREInterface()->RedrawViews(t);
}

// A node that already has a target is left alone. The target goes the target distance along the
// node's local -z, so a node at (0, 0, 10) with distance 4 gets it at (0, 0, 6).
void KeloIES::createTarget(INode* node, TimeValue t) {
  if (node->GetTarget())
    return;
  Interval valid = FOREVER;
  Matrix3 tm = node->GetNodeTM(t);
  tm.PreTranslate(Point3(0.0f, 0.0f, -GetTDist(t, valid)));
  Interface* core = GetCOREInterface();
  auto* target = static_cast<Object*>(core->CreateInstance(GEOMOBJECT_CLASS_ID, Class_ID(TARGET_CLASS_ID, 0)));
  // If the host makes no target object, the node keeps its controller and nothing is created.
  if (!target)
    return;
  INode* targetNode = core->CreateObjectNode(target);
  targetNode->SetName((std::string(node->GetName()) + ".Target").c_str());
  targetNode->SetNodeTM(t, tm);
  Control* lookat = CreateLookatControl();
  lookat->SetTarget(targetNode);
  // The look-at controller copies the node's old transform controller before it replaces it.
  lookat->Copy(node->GetTMController());
  node->SetTMController(lookat);
  targetNode->SetIsTarget(TRUE);
}

void KeloIES::removeTarget(INode* node, TimeValue t) {
  INode* target = node->GetTarget();
  if (!target)
    return;
  // The distance is taken between world positions at t, e.g. (0, 0, 10) to (3, 0, 6) gives 5. It
  // is stored through SetTDist, so no key and no script line result.
  const float distance = (node->GetNodeTM(t).GetTrans() - target->GetNodeTM(t).GetTrans()).Length();
  // Copied while the target still aims the node, so that the node keeps the transform it shows.
  Control* plain = NewDefaultMatrix3Controller();
  plain->Copy(node->GetTMController());
  node->SetTMController(plain);
  GetCOREInterface()->DeleteNode(target);  // and the target object
  SetTDist(t, distance);
}

MSTR FileAssetAccessor::GetPath() const {
  const char* file = light_.pblock ? light_.pblock->GetStr(pb_ies_file, 0) : nullptr;
  return MSTR(file ? file : "");
}

// The path is written at time 0. The call fails only when the light has no block.
bool FileAssetAccessor::SetPath(const MSTR& path) {
  if (!light_.pblock)
    return false;
  light_.pblock->SetValue(pb_ies_file, 0, path.str().c_str());
  return true;
}

void KeloIES::EnumAuxFiles(AssetEnumCallback& nameEnum, DWORD flags) {
  const char* file = pblock->GetStr(pb_ies_file, 0);
  // With no file, neither kind of enumerator hears of an asset.
  if (!file || !*file)
    return;
  if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
    FileAssetAccessor accessor(*this);
    // Only an enumerator that takes accessors is asked with this flag; another one gets nothing.
    auto* declare = dynamic_cast<IEnumAuxAssetsCallback*>(&nameEnum);
    if (declare && !accessor.GetPath().isNull())
      declare->DeclareAsset(accessor);
    return;
  }
  IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(MSTR(file), nameEnum, flags);
}

void KeloIES::GetLocalBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box) {
  // `profile_` starts as an empty profile and loadProfileFromParam only ever swaps in a new one,
  // so it can be dereferenced. For example a 0.5 by 0.25 rectangle at 1 metre a unit reaches x
  // 0.25 and y 0.125.
  box = iesLocalBox(*profile_, sceneMetresPerUnit(), KUtils::targetLineLength(t, node));
}

bool KeloIES::drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool hitTest) {
  GraphicsWindow* gw = vpt->getGW();
  const bool enabled = pblock->GetInt(pb_enabled, t) != 0;
  gw->setTransform(node->GetObjectTM(t));
  // Clearing the hit code first and checking it last makes the result say whether anything drawn
  // in hit-test mode fell in the pick region.
  gw->clearHitCode();
  gw->setColor(LINE_COLOR, KUtils::lightFigureColor(node, enabled));
  drawLuminousOutline(gw, *profile_, sceneMetresPerUnit());
  KUtils::drawLightArrow(gw, -kIESArrowLength);
  KUtils::drawTargetLine(t, node, gw, enabled, hitTest);
  return gw->checkHitCode() != 0;
}

CreateMouseCallBack* KeloIES::GetCreateMouseCallBack() { return &KUtils::lightCreateMouseCallback(this); }
