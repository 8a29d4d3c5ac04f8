/*
 * Drives mouse creation of a target light as a host command mode. Entering builds a pending light
 * and opens its parameter editing. The first click makes the light node, and a target node when
 * wanted, inside a hold of its own. Drags move the target. The release accepts the hold as an undo
 * step, or, when it lands closer than minDragPixels, cancels it and starts a fresh light. The
 * pending light, its nodes, the placement matrix and holdBegun_ are shared across these calls, and
 * forget clears all of them.
 */
#include "lightbase/light_create_mode.h"

#include <cmath>
#include <string>

#include "host/hold.h"
#include "host/macro_recorder.h"
#include "lightbase/light_figure.h"

namespace KUtils {

namespace {

// Parameter editing as the creation of a new object.
constexpr ULONG editCreating = 1;

// The dynamic_cast yields null when the interface is not an IObjParam, and the edit calls below
// then receive that null.
IObjParam* objParams(Interface* ip) { return dynamic_cast<IObjParam*>(ip); }

}  // namespace

int LightCreateMode::begin(Interface* ip) {
  ip_ = ip;
  ip->PushCommandMode(this);
  return TRUE;
}

void LightCreateMode::end(Interface* ip) { ip->RemoveMode(this); }

// The mode is its own mouse callback, so the host sends its mouse messages to proc below.
MouseCallBack* LightCreateMode::MouseProc(int* numPoints) {
  if (numPoints)
    *numPoints = maxPoints;
  return this;
}

void LightCreateMode::ExitMode() {
  endEditing();
  dropLight();
}

// Only clears pointers and the hold flag and deletes nothing, so the light must be freed or held
// by a node before this runs.
void LightCreateMode::forget() {
  holdBegun_ = 0;
  light_ = nullptr;
  lightNode_ = targetNode_ = nullptr;
  targetObject_ = nullptr;
}

void LightCreateMode::dropLight() {
  // Once a node exists the node holds the light, so only a light that was never placed is deleted
  // here.
  if (light_ && !lightNode_)
    light_->DeleteThis();
  forget();
}

void LightCreateMode::makeNewLight() {
  forget();
  // forget ran first, so the previous light, now held by its node or already dropped, is not
  // touched again.
  light_ = newLight();
  if (light_ && ip_)
    light_->BeginEditParams(objParams(ip_), editCreating, nullptr);
}

void LightCreateMode::endEditing() {
  if (light_ && ip_)
    light_->EndEditParams(objParams(ip_), editCreating, nullptr);
}

void LightCreateMode::cancelCreation() {
  endEditing();
  macroRecorder->Cancel();
  // Cancelling the hold deletes the nodes made since it began, and with them the light.
  if (holdBegun_)
    theHold.Cancel();
  // lightNode_ is still set after the hold cancel removed the nodes, so dropLight only forgets the
  // light and does not delete it a second time.
  dropLight();
}

void LightCreateMode::abort() {
  cancelCreation();
  ip_->RedrawViews(ip_->GetTime());
  // A fresh pending light is ready for the next click without leaving the mode.
  makeNewLight();
}

int LightCreateMode::proc(HWND hwnd, int msg, int point, int, IPoint2 m) {
  if (!ip_)
    return FALSE;
  // Every case below falls through to ReleaseViewport, so no case returns early.
  ViewExp* vpt = ip_->GetViewport(hwnd);
  int result = FALSE;
  switch (msg) {
    case MOUSE_FREEMOVE: {
      IPoint2 snapped;
      vpt->SnapPreview(m, snapped, nullptr, SNAP_IN_PLANE);
      ip_->TrackImplicitGrid(m);
      result = TRUE;
      break;
    }
    case MOUSE_POINT:
      // Point 0 is the click that starts a creation; any later point is handled as the release.
      result = point == 0 ? firstPoint(hwnd, vpt, m) : release(vpt, m);
      break;
    case MOUSE_MOVE:
      // Moves only act during a creation whose hold is still open, not after the release has
      // accepted it.
      if (lightNode_ && holdBegun_) {
        if (targetNode_)
          placeTarget(vpt, m);
        ip_->RedrawViews(ip_->GetTime());
        result = TRUE;
      }
      break;
    case MOUSE_PROPCLICK:
      // The half-made light goes before the mode does: leaving the mode forgets it.
      cancelCreation();
      ip_->RemoveMode(this);
      break;
    case MOUSE_ABORT:
      abort();
      break;
    default:
      break;
  }
  // A FALSE result, which includes every release, gives up the implicit grid that the first click
  // committed.
  if (!result)
    ip_->ReleaseImplicitGrid();
  ip_->ReleaseViewport(vpt);
  return result;
}

int LightCreateMode::firstPoint(HWND hwnd, ViewExp* vpt, IPoint2 m) {
  first_ = m;
  ip_->CommitImplicitGrid(m, 0);
  // A click that only activated its viewport, or a construction plane seen edge-on, places nothing.
  if (ip_->SetActiveViewport(hwnd) || ip_->IsCPEdgeOnInView())
    return FALSE;
  // Clears the HIDE_LIGHTS bit so the new light is visible.
  ip_->SetHideByCategoryFlags(ip_->GetHideByCategoryFlags() & ~DWORD(HIDE_LIGHTS));
  // A node left from the previous, accepted creation: its editing ends, its script is emitted, and
  // a fresh light is made, because light_ now belongs to that node.
  if (lightNode_) {
    endEditing();
    macroRecorder->EmitScript();
    makeNewLight();
  }
  if (!light_)
    return FALSE;
  // A hold of its own, inside any hold already open: cancelling it removes exactly what this creation made.
  theHold.Begin();
  holdBegun_ = 1;
  placement_.IdentityMatrix();
  // From here the node holds the light, so dropLight will not delete it.
  lightNode_ = ip_->CreateObjectNode(light_);
  ip_->SelectNode(lightNode_, 1);
  const bool targeted = wantsTarget(light_);
  if (targeted) {
    targetObject_ = static_cast<Object*>(ip_->CreateInstance(GEOMOBJECT_CLASS_ID, Class_ID(TARGET_CLASS_ID, 0)));
    targetNode_ = targetObject_ ? ip_->CreateObjectNode(targetObject_) : nullptr;
  }
  if (targetNode_) {
    // For example, a light named Spot gets a target named Spot.Target.
    targetNode_->SetName((std::string(lightNode_->GetName()) + ".Target").c_str());
    ip_->BindToTarget(lightNode_, targetNode_);
  }
  IPoint2 snapped;
  // Both nodes start at the same snapped point on the construction plane; the drag moves only the
  // target away from it.
  placement_.SetTrans(vpt->SnapPoint(m, snapped, nullptr, SNAP_IN_PLANE));
  ip_->SetNodeTMRelConstPlane(lightNode_, placement_);
  if (targetNode_)
    ip_->SetNodeTMRelConstPlane(targetNode_, placement_);
  light_->SetUseLight(TRUE);
  if (targetNode_)
    ip_->SelectNode(targetNode_, 0);
  lightNode_->SetWireColor(lightWireColor());
  return TRUE;
}

void LightCreateMode::placeTarget(ViewExp* vpt, IPoint2 m) {
  IPoint2 snapped;
  placement_.SetTrans(vpt->SnapPoint(m, snapped, nullptr, SNAP_IN_PLANE));
  macroRecorder->Disable();
  ip_->SetNodeTMRelConstPlane(targetNode_, placement_);
  macroRecorder->Enable();
}

int LightCreateMode::release(ViewExp* vpt, IPoint2 m) {
  if (!lightNode_ || !holdBegun_)
    return FALSE;
  const double dx = m.x - first_.x, dy = m.y - first_.y;
  // Example: a click at (10, 10) and a release at (11, 11) are 1.41 apart, which truncates to 1 <
  // 2 and aborts; a release at (12, 10) is 2 apart and is kept.
  if (int(std::sqrt(dx * dx + dy * dy)) < minDragPixels) {
    abort();
    return FALSE;
  }
  if (targetNode_)
    placeTarget(vpt, m);
  ip_->SelectNode(lightNode_, 1);
  ip_->AddLightToScene(lightNode_);
  ip_->RedrawViews(ip_->GetTime());
  created(light_);
  theHold.Accept(undoLabel());
  // Cleared after the accept so that a later cancel or move cannot act on the hold this creation
  // already accepted.
  holdBegun_ = 0;
  return FALSE;
}

}  // namespace KUtils
