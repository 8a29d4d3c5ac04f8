// The headless viewport: orthographic projection, recorded draw calls, picking by point and rectangle regions.
#include "host/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/mesh.h"

// For RECT_RGN p holds two corners, sorted here so rectMin and rectMax hold for any drag
// direction: (10, 5) and (2, 8) give (2, 5) to (10, 8). With null p the point is the origin and
// the rectangle is left as it was.
void MakeHitRegion(HitRegion& region, int type, int crossing, int epsilon, IPoint2* p) {
  region.type = type;
  region.crossing = crossing;
  region.epsilon = epsilon;
  region.pt = p ? *p : IPoint2();
  if (type == RECT_RGN && p) {
    region.rectMin = IPoint2(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y));
    region.rectMax = IPoint2(std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y));
  }
}

// Types outside LINE_COLOR..TEXT_COLOR are ignored, so colors_ is only indexed within that range.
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

// View space is centred on the window with y up, while screen y grows down: with width 40, height
// 30 and 10 pixels per unit, view point (1, 1) lands on (30, 5).
IPoint2 GraphicsWindow::worldToScreen(const Point3& p) const {
  const Point3 v = worldToView_.PointTransform(p);
  return IPoint2(int(std::lround(width_ / 2.0f + v.x * pixelsPerUnit_)),
                 int(std::lround(height_ / 2.0f - v.y * pixelsPerUnit_)));
}

// Copies the current transform, colours and limits into the call, so later state changes leave
// recorded calls as drawn; the returned reference lasts only until the next push_back into calls_.
GWDrawCall& GraphicsWindow::record(GWDrawCall::Kind kind) {
  GWDrawCall call;
  call.kind = kind;
  call.transform = transform_;
  call.lineColor = colors_[LINE_COLOR];
  call.fillColor = colors_[FILL_COLOR];
  call.textColor = colors_[TEXT_COLOR];
  call.limits = limits_;
  calls_.push_back(call);
  return calls_.back();
}

void GraphicsWindow::polyline(int count, const Point3* points, const Point3*, int closed, const int*) {
  // Recorded before the input check, so a null or empty polyline still leaves an empty entry.
  GWDrawCall& call = record(GWDrawCall::Polyline);
  if (!points || count <= 0)
    return;
  call.points.assign(points, points + count);
  if (!(limits_ & GW_PICK) || !region_)
    return;
  // A closed line adds one more edge, whose end wraps through the modulo: count 3 closed tests
  // 0-1, 1-2 and 2-0, open only 0-1 and 1-2.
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
  // A marker is tested as a zero-length segment, that is by its screen point's distance to the
  // region.
  if ((limits_ & GW_PICK) && region_ && regionHitsSegment(transform_.PointTransform(*point), transform_.PointTransform(*point)))
    hitCode_ = 1;
}

// Appends to the latest call only when it is a Triangles call opened by another method; otherwise
// the triangle is dropped. Missing normals or uvws are stored as zeros so the three arrays stay
// the same length.
void GraphicsWindow::triangleN(Point3* xyz, Point3* normals, Point3* uvw, int texture) {
  if (!xyz || calls_.empty() || calls_.back().kind != GWDrawCall::Triangles)
    return;
  GWDrawCall& call = calls_.back();
  for (int i = 0; i < 3; ++i) {
    call.points.push_back(xyz[i]);
    call.normals.push_back(normals ? normals[i] : Point3());
    call.uvws.push_back(uvw ? uvw[i] : Point3());
  }
  call.texture = texture;
  if (picking() && regionHitsTriangle(transform_.PointTransform(xyz[0]), transform_.PointTransform(xyz[1]),
                                      transform_.PointTransform(xyz[2])))
    hitCode_ = 1;
}

// Like triangleN: two points are appended only to an open Segments call.
void GraphicsWindow::segment(Point3* xyz, int) {
  if (!xyz || calls_.empty() || calls_.back().kind != GWDrawCall::Segments)
    return;
  calls_.back().points.insert(calls_.back().points.end(), xyz, xyz + 2);
  if (picking() && regionHitsSegment(transform_.PointTransform(xyz[0]), transform_.PointTransform(xyz[1])))
    hitCode_ = 1;
}

void GraphicsWindow::wTransPoint(const Point3* in, IPoint3* out) const {
  const IPoint2 p = worldToScreen(transform_.PointTransform(*in));
  *out = IPoint3(p.x, p.y, 0);
}

void GraphicsWindow::getTextExtents(const MCHAR* text, SIZE* size) const {
  // Fixed-width text: textCharWidth per byte and textHeight tall; null text has width zero.
  size->cx = LONG(textCharWidth * (text ? std::strlen(text) : 0));
  size->cy = textHeight;
}

void GraphicsWindow::wText(IPoint3* at, const MCHAR* text) {
  GWDrawCall& call = record(GWDrawCall::Text);
  if (!at || !text)
    return;
  call.window = IPoint2(at->x, at->y);
  call.text = text;
  SIZE size;
  getTextExtents(text, &size);
  // The text's box runs right and down from its anchor, as screen y grows downwards.
  if (picking() && regionHitsBox(call.window, IPoint2(at->x + int(size.cx), at->y + int(size.cy))))
    hitCode_ = 1;
}

// Faces with a vertex index past the vertex count are skipped rather than read; the first face hit
// ends the search with true. Without picking only the call is recorded.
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

// t is the projection of p onto ab clamped to the ends, a zero-length segment using a: p (0, 3), a
// (-1, 0), b (1, 0) give t 0.5 and distance 3.
double distanceToSegment(const Pixel& p, const Pixel& a, const Pixel& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSqr = dx * dx + dy * dy;
  const double t = lengthSqr > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSqr, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Twice the signed area of a, b, p: its sign tells the side of line ab that p lies on, zero on the
// line.
double side(const Pixel& p, const Pixel& a, const Pixel& b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Inside or on an edge when the three signs agree, for either winding of the triangle.
bool insideTriangle(const Pixel& p, const Pixel& a, const Pixel& b, const Pixel& c) {
  const double s0 = side(p, a, b), s1 = side(p, b, c), s2 = side(p, c, a);
  return (s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0) || (s0 <= 0.0 && s1 <= 0.0 && s2 <= 0.0);
}

// Each segment's ends lie on opposite sides of, or on, the other's line, so touching counts as
// crossing.
bool segmentsCross(const Pixel& a, const Pixel& b, const Pixel& c, const Pixel& d) {
  const double s0 = side(c, a, b), s1 = side(d, a, b), s2 = side(a, c, d), s3 = side(b, c, d);
  return ((s0 <= 0.0 && s1 >= 0.0) || (s0 >= 0.0 && s1 <= 0.0)) &&
         ((s2 <= 0.0 && s3 >= 0.0) || (s2 >= 0.0 && s3 <= 0.0));
}

// A rectangle region's corners, in order around it.
struct PixelRect {
  Pixel lo, hi;
  bool holds(const Pixel& p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
  // Corners 0 to 3 are lo, (hi.x, lo.y), hi and (lo.x, hi.y), so corner i to corner (i + 1) % 4
  // walks the four edges.
  Pixel corner(int i) const { return Pixel{i == 1 || i == 2 ? hi.x : lo.x, i >= 2 ? hi.y : lo.y}; }
  // A segment wholly inside is caught by the end test; one passing through without an end inside
  // by an edge crossing.
  bool crossedBy(const Pixel& a, const Pixel& b) const {
    if (holds(a) || holds(b))
      return true;
    for (int i = 0; i < 4; ++i)
      if (segmentsCross(a, b, corner(i), corner((i + 1) % 4)))
        return true;
    return false;
  }
};

PixelRect rectOf(const HitRegion& region) { return PixelRect{pixel(region.rectMin), pixel(region.rectMax)}; }

}  // namespace

// Crossing rectangle: any touch; window rectangle: both ends inside; point region: within epsilon
// pixels of the segment.
bool GraphicsWindow::regionHitsSegment(const Point3& a, const Point3& b) const {
  const Pixel pa = pixel(worldToScreen(a)), pb = pixel(worldToScreen(b));
  if (region_->type == RECT_RGN) {
    const PixelRect rect = rectOf(*region_);
    return region_->crossing ? rect.crossedBy(pa, pb) : rect.holds(pa) && rect.holds(pb);
  }
  return distanceToSegment(pixel(region_->pt), pa, pb) <= double(region_->epsilon);
}

bool GraphicsWindow::regionHitsTriangle(const Point3& a, const Point3& b, const Point3& c) const {
  const Pixel pa = pixel(worldToScreen(a)), pb = pixel(worldToScreen(b)), pc = pixel(worldToScreen(c));
  if (region_->type == RECT_RGN) {
    const PixelRect rect = rectOf(*region_);
    if (!region_->crossing)
      return rect.holds(pa) && rect.holds(pb) && rect.holds(pc);
    // A triangle that covers the whole rectangle has no edge touching it, so one rectangle corner
    // inside the triangle counts as a hit.
    return rect.crossedBy(pa, pb) || rect.crossedBy(pb, pc) || rect.crossedBy(pc, pa) ||
           insideTriangle(rect.lo, pa, pb, pc);
  }
  // A point hits inside the triangle or within epsilon pixels of any edge.
  return insideTriangle(pixel(region_->pt), pa, pb, pc) || regionHitsSegment(a, b) || regionHitsSegment(b, c) ||
         regionHitsSegment(c, a);
}

bool GraphicsWindow::regionHitsBox(const IPoint2& lo, const IPoint2& hi) const {
  const PixelRect box{pixel(lo), pixel(hi)};
  if (region_->type == RECT_RGN) {
    const PixelRect rect = rectOf(*region_);
    if (!region_->crossing)
      return rect.holds(box.lo) && rect.holds(box.hi);
    // Crossing boxes hit when their ranges overlap on both axes, edges included.
    return box.lo.x <= rect.hi.x && rect.lo.x <= box.hi.x && box.lo.y <= rect.hi.y && rect.lo.y <= box.hi.y;
  }
  const Pixel p = pixel(region_->pt);
  // Distance from the point to the box, zero inside: box x from 0 to 10 and point x 13 give dx 3.
  const double dx = std::max({box.lo.x - p.x, 0.0, p.x - box.hi.x});
  const double dy = std::max({box.lo.y - p.y, 0.0, p.y - box.hi.y});
  return std::hypot(dx, dy) <= double(region_->epsilon);
}

// Inverts worldToScreen without worldToView_: with the setView example, screen (30, 5) gives (1,
// 1, 0). A scale of zero or below falls back to 1 pixel per unit; out echoes m and the matrix and
// flags are ignored.
Point3 ViewExp::SnapPoint(const IPoint2& m, IPoint2& out, Matrix3*, DWORD) {
  out = m;
  const float ppu = gw_.pixelsPerUnit() > 0.0f ? gw_.pixelsPerUnit() : 1.0f;
  return Point3((float(m.x) - float(gw_.width()) / 2.0f) / ppu, (float(gw_.height()) / 2.0f - float(m.y)) / ppu, 0.0f);
}

// Visible width in world units, zero while the scale is not positive.
float ViewExp::GetVPWorldWidth(const Point3&) const {
  return gw_.pixelsPerUnit() > 0.0f ? float(gw_.width()) / gw_.pixelsPerUnit() : 0.0f;
}

Point3 GetUIColor(int index) {
  switch (index) {
    case 0: return Point3(1.0f, 1.0f, 1.0f);
    case 1: return Point3(1.0f, 0.0f, 0.0f);
    case 2: return Point3(0.5f, 0.5f, 0.5f);
    case 35: return Point3(0.9f, 0.8f, 0.2f);
    case 36: return Point3(0.3f, 0.6f, 0.9f);
    // Any other index gives black.
    default: return Point3();
  }
}
