// The dome camera in the viewports: its icon, the line to its target distance, picking and bounds.
#include "domecamera/icon_mesh.h"
#include "domecamera/kelo_dome_camera.h"

namespace {

// Extended-display bits: show the camera's cone (the target line's end joins the local box), and show only the
// icon's place in the world box.
constexpr int kExtendedShowCone = 0x8;
constexpr int kExtendedIconPlaceOnly = 0x20;
constexpr int kSelectionColor = 0;
constexpr int kHitEpsilon = 4;

Point3 wireColor(DWORD rgb) {
  return Point3(float(rgb & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float((rgb >> 16) & 0xff) / 255.0f);
}

}  // namespace

float KeloDomeCamera::iconScale(const Matrix3& tm, ViewExp* vpt) {
  return vpt ? vpt->NonScalingObjectSize() * vpt->GetVPWorldWidth(tm.GetTrans()) / 360.0f : 1.0f;
}

Matrix3 KeloDomeCamera::nodePose(TimeValue t, INode* node) {
  // Rebuilt from the rotation and translation alone: unit rows would keep a mirror or a shear, and the icon would
  // be drawn inside out or askew.
  AffineParts parts;
  decomp_affine(node ? node->GetObjectTM(t) : Matrix3(), &parts);
  Matrix3 tm;
  parts.q.MakeMatrix(tm);
  tm.SetTrans(parts.t);
  return tm;
}

Matrix3 KeloDomeCamera::iconTransform(TimeValue t, INode* node, ViewExp* vpt) {
  Matrix3 tm = nodePose(t, node);
  const float s = iconScale(tm, vpt);
  tm.Scale(Point3(s, s, s));
  return tm;
}

void KeloDomeCamera::drawTargetLine(TimeValue t, INode* node, GraphicsWindow* gw) {
  Interval valid = FOREVER;
  const float distance = GetTDist(t, valid);
  gw->setTransform(node->GetObjectTM(t));
  const Point3 line[2] = {Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, -distance)};
  gw->polyline(2, line, nullptr, FALSE, nullptr);
  gw->marker(&line[1], HOLLOW_BOX_MRKR);
}

int KeloDomeCamera::Display(TimeValue t, INode* node, ViewExp* vpt, int) {
  if (!node || !vpt)
    return 0;
  GraphicsWindow* gw = vpt->getGW();
  const DWORD saved = gw->getRndLimits();
  gw->setRndLimits(GW_WIREFRAME | GW_BACKCULL | GW_EDGES_ONLY | (gw->getRndMode() & GW_Z_BUFFER));
  gw->setTransform(iconTransform(t, node, vpt));
  if (node->Selected())
    gw->setColor(LINE_COLOR, GetUIColor(kSelectionColor));
  else if (!node->IsFrozen() && !node->Dependent())
    gw->setColor(LINE_COLOR, wireColor(node->GetWireColor()));
  domeCameraIconMesh().render(gw, gw->getMaterial(), nullptr, COMP_ALL, 1);
  drawTargetLine(t, node, gw);
  gw->setRndLimits(saved);
  return 1;
}

int KeloDomeCamera::HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt) {
  if (!node || !vpt)
    return 0;
  static HitRegion region;
  MakeHitRegion(region, type, crossing, kHitEpsilon, p);
  GraphicsWindow* gw = vpt->getGW();
  const DWORD saved = gw->getRndLimits();
  gw->setRndLimits((saved | GW_PICK) & ~DWORD(GW_ILLUM));
  gw->setTransform(iconTransform(t, node, vpt));
  gw->clearHitCode();
  int hit = 1;
  // A hit of the icon is a hit; otherwise the target line and its marker are tried.
  if (!domeCameraIconMesh().select(gw, gw->getMaterial(), &region, flags & HIT_ABORTONHIT, 1)) {
    gw->clearHitCode();
    drawTargetLine(t, node, gw);
    hit = gw->checkHitCode();
  }
  gw->setRndLimits(saved);
  return hit;
}

void KeloDomeCamera::GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) {
  Matrix3 scale;
  const float s = iconScale(nodePose(t, node), vpt);
  scale.Scale(Point3(s, s, s));
  box = domeCameraIconMesh().getBoundingBox(&scale);
  if (extendedDisplay_ & kExtendedShowCone)
    box += Point3(0.0f, 0.0f, -kTargetDistance);
}

void KeloDomeCamera::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) {
  box.Init();
  if (!node)
    return;
  const Matrix3 tm = iconTransform(t, node, vpt);
  if (extendedDisplay_ & kExtendedIconPlaceOnly)
    box += tm.GetTrans();
  else
    box = domeCameraIconMesh().getBoundingBox(&tm);
  box += node->GetObjectTM(t).PointTransform(Point3(0.0f, 0.0f, -kTargetDistance));
}
