// The headless viewport: orthographic projection, recorded draw calls, point-region picking.
#include "host/viewport.h"

#include <algorithm>
#include <cmath>

#include "host/mesh.h"

void MakeHitRegion(HitRegion& region, int type, int crossing, int epsilon, IPoint2* p) {
  region.type = type;
  region.crossing = crossing;
  region.epsilon = epsilon;
  region.pt = p ? *p : IPoint2();
}

void GraphicsWindow::setColor(ColorType type, float r, float g, float b) {
  if (type >= LINE_COLOR && type <= TEXT_COLOR)
    colors_[type] = Point3(r, g, b);
}

void GraphicsWindow::setView(const Matrix3& worldToView, float pixelsPerUnit, int width, int height) {
  worldToView_ = worldToView;
  pixelsPerUnit_ = pixelsPerUnit;
  width_ = width;
  height_ = height;
}

IPoint2 GraphicsWindow::worldToScreen(const Point3& p) const {
  const Point3 v = worldToView_.PointTransform(p);
  return IPoint2(int(std::lround(width_ / 2.0f + v.x * pixelsPerUnit_)),
                 int(std::lround(height_ / 2.0f - v.y * pixelsPerUnit_)));
}

GWDrawCall& GraphicsWindow::record(GWDrawCall::Kind kind) {
  GWDrawCall call;
  call.kind = kind;
  call.transform = transform_;
  call.lineColor = colors_[LINE_COLOR];
  call.limits = limits_;
  calls_.push_back(call);
  return calls_.back();
}

void GraphicsWindow::polyline(int count, const Point3* points, const Point3*, int closed, const int*) {
  GWDrawCall& call = record(GWDrawCall::Polyline);
  if (!points || count <= 0)
    return;
  call.points.assign(points, points + count);
  if (!(limits_ & GW_PICK) || !region_)
    return;
  for (int i = 0; i + 1 < count + (closed ? 1 : 0); ++i)
    if (regionHitsSegment(transform_.PointTransform(points[i]), transform_.PointTransform(points[(i + 1) % count])))
      hitCode_ = 1;
}

void GraphicsWindow::marker(const Point3* point, MarkerType type) {
  GWDrawCall& call = record(GWDrawCall::Marker);
  if (!point)
    return;
  call.points.push_back(*point);
  call.marker = type;
  if ((limits_ & GW_PICK) && region_ && regionHitsSegment(transform_.PointTransform(*point), transform_.PointTransform(*point)))
    hitCode_ = 1;
}

bool GraphicsWindow::drawMesh(const Mesh& mesh, bool select) {
  record(select ? GWDrawCall::MeshSelect : GWDrawCall::MeshRender);
  if (!(limits_ & GW_PICK) || !region_)
    return false;
  const int vertexCount = mesh.getNumVerts();
  for (const Face& face : mesh.faces) {
    if (face.v[0] >= DWORD(vertexCount) || face.v[1] >= DWORD(vertexCount) || face.v[2] >= DWORD(vertexCount))
      continue;
    if (regionHitsTriangle(transform_.PointTransform(mesh.getVert(int(face.v[0]))),
                           transform_.PointTransform(mesh.getVert(int(face.v[1]))),
                           transform_.PointTransform(mesh.getVert(int(face.v[2]))))) {
      hitCode_ = 1;
      return true;
    }
  }
  return false;
}

namespace {

struct Pixel {
  double x, y;
};

Pixel pixel(const IPoint2& p) { return Pixel{double(p.x), double(p.y)}; }

double distanceToSegment(const Pixel& p, const Pixel& a, const Pixel& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSqr = dx * dx + dy * dy;
  const double t = lengthSqr > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSqr, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double side(const Pixel& p, const Pixel& a, const Pixel& b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

bool GraphicsWindow::regionHitsSegment(const Point3& a, const Point3& b) const {
  return distanceToSegment(pixel(region_->pt), pixel(worldToScreen(a)), pixel(worldToScreen(b))) <=
         double(region_->epsilon);
}

bool GraphicsWindow::regionHitsTriangle(const Point3& a, const Point3& b, const Point3& c) const {
  const Pixel p = pixel(region_->pt), pa = pixel(worldToScreen(a)), pb = pixel(worldToScreen(b)),
              pc = pixel(worldToScreen(c));
  const double s0 = side(p, pa, pb), s1 = side(p, pb, pc), s2 = side(p, pc, pa);
  const bool inside = (s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0) || (s0 <= 0.0 && s1 <= 0.0 && s2 <= 0.0);
  return inside || regionHitsSegment(a, b) || regionHitsSegment(b, c) || regionHitsSegment(c, a);
}

Point3 ViewExp::SnapPoint(const IPoint2& m, IPoint2& out, Matrix3*, DWORD) {
  out = m;
  const float ppu = gw_.pixelsPerUnit() > 0.0f ? gw_.pixelsPerUnit() : 1.0f;
  return Point3((float(m.x) - float(gw_.width()) / 2.0f) / ppu, (float(gw_.height()) / 2.0f - float(m.y)) / ppu, 0.0f);
}

float ViewExp::GetVPWorldWidth(const Point3&) const {
  return gw_.pixelsPerUnit() > 0.0f ? float(gw_.width()) / gw_.pixelsPerUnit() : 0.0f;
}

Point3 GetUIColor(int index) {
  static const Point3 colors[] = {Point3(1.0f, 1.0f, 1.0f), Point3(1.0f, 0.0f, 0.0f), Point3(0.5f, 0.5f, 0.5f)};
  return index >= 0 && index < 3 ? colors[index] : Point3();
}
