// The texture light object: its parameters and the host's light queries.
#include "lights/texlight/kelo_tex_light.h"

#include <new>

#include "lightbase/light_figure.h"
#include "lights/texlight/param_ids.h"
#include "lights/texlight/tex_light_desc.h"
#include "lights/texlight/tex_light_icon.h"
#include "lights/texlight/tex_light_params.h"
#include "plugin/module.h"
#include "plugin/param_block_registration.h"

namespace {
// Passed to initPBlockDescOnce by every constructor: one counter for all instances of the class.
int blockRegistered = 0;
}  // namespace

// The nothrow new hands the host null on a failed allocation instead of throwing.
void* KeloTexLightClassDesc::Create(BOOL) { return new (std::nothrow) KeloTexLight(); }

HINSTANCE KeloTexLightClassDesc::HInstance() { return hInstance; }

KeloTexLight::KeloTexLight() : KeloLight(&texLightClassDesc) {
  // The descriptor is readied before MakeAutoParamBlocks builds this object's block from it.
  initPBlockDescOnce(texLightParams, blockRegistered);
  upToDate = 0;
  texLightClassDesc.MakeAutoParamBlocks(this);
}

ReferenceTarget* KeloTexLight::Clone(RemapDir& remap) {
  // A fresh light gets its block from its own constructor; cloneInto is then handed it with the
  // remap.
  auto* copy = new KeloTexLight();
  cloneInto(copy, remap);
  return copy;
}

void KeloTexLight::enableDistance(IParamMap2* map) {
  // The distance control is enabled unless the mode at time 0 is direct-only; a null map, or one
  // without a block, changes nothing.
  if (IParamBlock2* pb = map ? map->GetParamBlock() : nullptr)
    map->Enable(pb_gi_min_distance, pb->GetInt(pb_mode, 0) != kModeDirect);
}

void KeloTexLight::BeginEditParams(IObjParam* ip, ULONG, Animatable*) {
  // The exclude button's id follows the block's control ids (112 in the tests).
  openRollout(ip, hInstance, "KeloAmbientLight Parameters", texLightExcludeButtonId);
}

void KeloTexLight::SetUseLight(int on) { pblock->SetValue(pb_enabled, 0, on ? TRUE : FALSE); }
BOOL KeloTexLight::GetUseLight() { return pblock->GetInt(pb_enabled, 0); }

ObjLightDesc* KeloTexLight::CreateLightDesc(INode* node, BOOL) { return new KeloTexLightObjLightDesc(node, this); }

// An ambient light at the identity with no cone or attenuation; only pb_enabled narrows `valid`,
// while colour and intensity are read at time 0. Off gives black and 0 intensity.
RefResult KeloTexLight::EvalLightState(TimeValue t, Interval& valid, LightState* ls) {
  ls->type = AMBIENT_LGT;
  ls->tm.IdentityMatrix();
  int on = 0;
  pblock->GetValue(pb_enabled, t, on, valid);
  ls->on = on ? TRUE : FALSE;
  ls->color = on ? pblock->GetColor(pb_color, 0) : ::Color();
  ls->intens = on ? pblock->GetFloat(pb_intensity, 0) : 0.0f;
  ls->hotsize = ls->fallsize = 0.0f;
  ls->useNearAtten = ls->useAtten = 0;
  ls->nearAttenStart = ls->attenStart = 1.0f;
  ls->nearAttenEnd = ls->attenEnd = 1e20f;
  ls->shape = 1;
  ls->aspect = 1.0f;
  ls->overshoot = FALSE;
  ls->shadow = TRUE;
  ls->affectDiffuse = TRUE;
  ls->affectSpecular = FALSE;
  ls->ambientOnly = FALSE;
  return REF_SUCCEED;
}

RefResult KeloTexLight::notifyLight(const Interval&, RefTargetHandle target, PartID&, RefMessage message) {
  // Only change messages from this light's own block matter; the null test keeps a null target
  // from matching a null pblock.
  if (message != REFMSG_CHANGE || !target || target != pblock)
    return REF_SUCCEED;
  const ParamID id = pblock->LastNotifyParamID();
  // The changed parameter's control is refreshed, and a mode change also re-enables or disables
  // the distance control.
  texLightClassDesc.InvalidateUI(&texLightParams, id);
  if (id == pb_mode)
    enableDistance(paramMap);
  return REF_SUCCEED;
}

void KeloTexLight::GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) {
  // A cube of half-width s round the origin, sized for this viewport.
  const float s = texLightIconSize(t, node, vpt);
  box = Box3(Point3(-s, -s, -s), Point3(s, s, s));
}

Matrix3 KeloTexLight::worldBoxTransform(TimeValue t, INode* node) {
  Matrix3 tm = node->GetObjectTM(t);
  // Removing the scale keeps the figure the same size whatever the node's scale.
  tm.NoScale();
  return tm;
}

CreateMouseCallBack* KeloTexLight::GetCreateMouseCallBack() {
  // All lights share one callback; each request points it at the asking light, so it serves the
  // latest caller.
  static TexLightCreateCallback callback;
  callback.setLight(this);
  return &callback;
}

bool KeloTexLight::drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool) {
  GraphicsWindow* gw = vpt->getGW();
  gw->setTransform(worldBoxTransform(t, node));
  gw->clearHitCode();
  // The line colour tells whether the light is enabled at t.
  gw->setColor(LINE_COLOR, KUtils::lightFigureColor(node, pblock->GetInt(pb_enabled, t) != 0));
  drawTexLightIcon(gw, texLightIconSize(t, node, vpt));
  // The hit comes from the window's hit code, which is cleared before drawing.
  return gw->checkHitCode() != 0;
}
