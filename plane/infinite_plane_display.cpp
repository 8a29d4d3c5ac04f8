// The infinite plane in the viewports: a square with its diagonals and a normal arrow, kept at one size on screen,
// with an optional label.
#include "plane/infinite_plane.h"

#include <algorithm>

#include "plane/create_callback.h"

namespace {

// The icon in its own units: the square's corners, its centre and the arrow's tip.
const Point3 kCorners[4] = {Point3(-40.0f, -40.0f, 0.0f), Point3(40.0f, -40.0f, 0.0f), Point3(40.0f, 40.0f, 0.0f),
                            Point3(-40.0f, 40.0f, 0.0f)};
const Point3 kCentre(0.0f, 0.0f, 0.0f);
const Point3 kTip(0.0f, 0.0f, 40.0f);
const MCHAR* const kLabel = "KeloPlane";

constexpr int kHitEpsilon = 4;
constexpr int kSelectionColor = 0;
constexpr int kFrozenColor = 2;

// A frozen node shows frozen even when selected.
Point3 iconColor(INode* node) {
  if (node->IsFrozen())
    return GetUIColor(kFrozenColor);
  if (node->Selected())
    return GetUIColor(kSelectionColor);
  const Color wire(node->GetWireColor());
  return Point3(wire.r, wire.g, wire.b);
}

// The square as two triangles, each corner with its triangle's face normal.
void drawSquare(GraphicsWindow* gw) {
  const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
  Point3 uvw[3];
  gw->startTriangles();
  for (const auto& t : triangles) {
    Point3 xyz[3] = {kCorners[t[0]], kCorners[t[1]], kCorners[t[2]]};
    const Point3 n = ((xyz[1] - xyz[0]) ^ (xyz[2] - xyz[0])).Normalize();
    Point3 normals[3] = {n, n, n};
    gw->triangleN(xyz, normals, uvw, 1);
  }
  gw->endTriangles();
}

// The square's sides, its diagonals, the arrow and the four strokes of its head.
void drawLines(GraphicsWindow* gw) {
  gw->startSegments();
  const auto segment = [gw](const Point3& a, const Point3& b) {
    Point3 ends[2] = {a, b};
    gw->segment(ends, 1);
  };
  for (int k = 0; k < 4; ++k)
    segment(kCorners[k], kCorners[(k + 1) % 4]);
  segment(kCorners[0], kCorners[2]);
  segment(kCorners[1], kCorners[3]);
  segment(kCentre, kTip);
  for (const Point3& corner : kCorners)
    segment(kTip, kTip * 0.8f + corner * 0.2f);
  gw->endSegments();
}

// The label's size in pixels.
SIZE labelExtents(GraphicsWindow* gw) {
  SIZE size{0, 0};
  gw->getTextExtents(kLabel, &size);
  return size;
}

}  // namespace

Matrix3 InfinitePlane::iconTransform(TimeValue t, INode* node, ViewExp* vpt) {
  Matrix3 tm = node->GetObjectTM(t);
  tm.NoScale();
  const float s = vpt->NonScalingObjectSize() * vpt->GetVPWorldWidth(tm.GetTrans()) / 360.0f;
  tm.Scale(Point3(s, s, s));
  return tm;
}

void InfinitePlane::drawIcon(TimeValue t, INode* node, ViewExp* vpt) {
  GraphicsWindow* gw = vpt->getGW();
  gw->setTransform(iconTransform(t, node, vpt));
  const Point3 color = iconColor(node);
  if (!(gw->getRndLimits() & GW_WIREFRAME)) {
    gw->setColor(FILL_COLOR, color);
    drawSquare(gw);
  }
  gw->setColor(LINE_COLOR, color);
  drawLines(gw);
  IPoint3 at;
  gw->wTransPoint(&kCentre, &at);
  if (pblock_ && pblock_->GetInt(pb_icon_text_on, t)) {
    const SIZE size = labelExtents(gw);
    at.x -= int(size.cx) / 2;
    at.y -= int(size.cy) / 2;
    // Black under white, one pixel apart, reads on any background.
    gw->setColor(TEXT_COLOR, 0.0f, 0.0f, 0.0f);
    gw->wText(&at, kLabel);
    IPoint3 shifted(at.x - 1, at.y - 1, at.z);
    gw->setColor(TEXT_COLOR, 1.0f, 1.0f, 1.0f);
    gw->wText(&shifted, kLabel);
  }
}

int InfinitePlane::Display(TimeValue t, INode* node, ViewExp* vpt, int) {
  if (!node || !vpt)
    return 0;
  drawIcon(t, node, vpt);
  return 0;
}

int InfinitePlane::HitTest(TimeValue t, INode* node, int type, int crossing, int, IPoint2* p, ViewExp* vpt) {
  if (!node || !vpt)
    return 0;
  static HitRegion region;
  MakeHitRegion(region, type, crossing, kHitEpsilon, p);
  GraphicsWindow* gw = vpt->getGW();
  const DWORD saved = gw->getRndLimits();
  gw->setRndLimits((saved | GW_PICK) & ~DWORD(GW_ILLUM));
  gw->setHitRegion(&region);
  gw->clearHitCode();
  drawIcon(t, node, vpt);
  gw->setRndLimits(saved);
  // A window region reaches here only when the node's box lies inside it.
  return type == POINT_RGN || crossing ? gw->checkHitCode() : 1;
}

void InfinitePlane::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) {
  box.Init();
  if (!node || !vpt)
    return;
  const Matrix3 tm = iconTransform(t, node, vpt);
  box = kInfinitePlaneIconBox * tm;
  // Room for the label around the icon's origin, whether it is shown or not.
  const SIZE size = labelExtents(vpt->getGW());
  const Point3 p = tm.GetTrans();
  const float m = vpt->GetScreenScaleFactor(p) / 360.0f * float(int(std::max(size.cx, size.cy)) / 2);
  box += p + Point3(m, m, m);
  box += p - Point3(m, m, m);
}

CreateMouseCallBack* InfinitePlane::GetCreateMouseCallBack() {
  static InfinitePlaneCreateCallBack callback;
  callback.setPlane(this);
  return &callback;
}
