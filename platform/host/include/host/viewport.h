// Viewports: where objects draw themselves and are picked. Headless here: a graphics window projects what it is
// given orthographically onto a window of pixels, records every draw call and every setting of its render limits
// for tests (HostControl-style data on the window itself), and in pick mode tests what is drawn against its hit
// region.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/matrix3.h"
#include "host/mstr.h"
#include "win/types.h"

class Mesh;
class Material;

class IPoint2 {
 public:
  int x = 0, y = 0;
  IPoint2() = default;
  IPoint2(int px, int py) : x(px), y(py) {}
};

// Hit-region types and the crossing flag.
#define POINT_RGN 0x0001
#define RECT_RGN 0x0002
// HitTest flags: stop at the first hit.
#define HIT_ABORTONHIT 0x0200

class IPoint3 {
 public:
  int x = 0, y = 0, z = 0;
  IPoint3() = default;
  IPoint3(int px, int py, int pz) : x(px), y(py), z(pz) {}
};

class HitRegion {
 public:
  int type = POINT_RGN;
  int crossing = 0;
  int epsilon = 0;
  IPoint2 pt;
  // A rectangle region: its corners. Crossing, whatever it touches is hit; otherwise only what lies inside.
  IPoint2 rectMin, rectMax;
};
// A region of `type` around point p (a rectangle region: between p[0] and p[1]), epsilon pixels wide.
void MakeHitRegion(HitRegion& region, int type, int crossing, int epsilon, IPoint2* p);

// Render-limit bits of a graphics window.
#define GW_WIREFRAME 0x0000001
#define GW_ILLUM 0x0000002
#define GW_Z_BUFFER 0x0000080
#define GW_BACKCULL 0x0000400
#define GW_PICK 0x0001000
#define GW_EDGES_ONLY 0x0010000

// Colour kinds and markers.
enum ColorType { LINE_COLOR = 0, FILL_COLOR = 1, TEXT_COLOR = 2 };
enum MarkerType { HOLLOW_BOX_MRKR = 1, CIRCLE_MRKR = 6 };
// Mesh components to draw.
#define COMP_ALL 0x00ff

// One recorded draw call.
struct GWDrawCall {
  enum Kind { MeshRender, MeshSelect, Polyline, Marker, Triangles, Segments, Text } kind = MeshRender;
  Matrix3 transform;           // object to world at the call
  Point3 lineColor;            // the line colour at the call
  Point3 fillColor;            // the fill colour at the call
  Point3 textColor;            // the text colour at the call
  DWORD limits = 0;            // the render limits at the call
  std::vector<Point3> points;  // object space: polyline points or the marker's point
  int marker = 0;
  // Triangle batches: three corners in points per triangle, each corner's normal and texture coordinates.
  std::vector<Point3> normals, uvws;
  int texture = 0;
  IPoint2 window;  // text: its window position, the top left of its box
  std::string text;
};

// One setting of the render limits, recorded: the limits set and how many draw calls were recorded before it.
struct GWLimitsSet {
  DWORD limits = 0;
  std::size_t drawCallsBefore = 0;
};

class GraphicsWindow {
 public:
  DWORD getRndLimits() const { return limits_; }
  void setRndLimits(DWORD limits) {
    limits_ = limits;
    limitsSet_.push_back({limits, calls_.size()});
  }
  // The window's own render mode (what the user chose), which objects consult for its z-buffer bit.
  DWORD getRndMode() const { return mode_; }
  void setRndMode(DWORD mode) { mode_ = mode; }
  void setTransform(const Matrix3& tm) { transform_ = tm; }
  void setColor(ColorType type, float r, float g, float b);
  void setColor(ColorType type, const Point3& c) { setColor(type, c.x, c.y, c.z); }
  Material* getMaterial() { return nullptr; }

  void polyline(int count, const Point3* points, const Point3* colors, int closed, const int* edgeFlags);
  void marker(const Point3* point, MarkerType type);
  // Batches: startTriangles opens one that triangleN adds triangles to (corners, normals, texture coordinates);
  // startSegments one that segment adds segments to (two ends).
  void startTriangles() { record(GWDrawCall::Triangles); }
  void triangleN(Point3* xyz, Point3* normals, Point3* uvw, int texture = 1);
  void endTriangles() {}
  void startSegments() { record(GWDrawCall::Segments); }
  void segment(Point3* xyz, int visible);
  void endSegments() {}
  // The window position of a point through the current transform; z is 0.
  void wTransPoint(const Point3* in, IPoint3* out) const;
  // Text at a window position (the top left of its box), in a fixed-width font of textCharWidth x textHeight.
  void getTextExtents(const MCHAR* text, SIZE* size) const;
  void wText(IPoint3* at, const MCHAR* text);
  static constexpr int textCharWidth = 6, textHeight = 13;

  void setHitRegion(HitRegion* region) { region_ = region; }
  void clearHitCode() { hitCode_ = 0; }
  int checkHitCode() const { return hitCode_ ? 1 : 0; }

  // The projection: world to view (looking along the view's -Z), pixels per world unit, window size.
  void setView(const Matrix3& worldToView, float pixelsPerUnit, int width, int height);
  // The window position of world point p.
  IPoint2 worldToScreen(const Point3& p) const;
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Used by Mesh::render and Mesh::select: records the call and, in pick mode, tests the triangles against the
  // hit region. Answers whether a triangle was hit.
  bool drawMesh(const Mesh& mesh, bool select);

  const std::vector<GWDrawCall>& drawCalls() const { return calls_; }
  // Every setting of the render limits, in order.
  const std::vector<GWLimitsSet>& limitsSet() const { return limitsSet_; }
  // Forgets the draw calls and the settings of the limits.
  void clearDrawCalls() {
    calls_.clear();
    limitsSet_.clear();
  }

 private:
  GWDrawCall& record(GWDrawCall::Kind kind);
  bool regionHitsSegment(const Point3& a, const Point3& b) const;
  bool regionHitsTriangle(const Point3& a, const Point3& b, const Point3& c) const;
  // Whether the region hits a box of the window (text), between its corners lo and hi.
  bool regionHitsBox(const IPoint2& lo, const IPoint2& hi) const;
  bool picking() const { return (limits_ & GW_PICK) && region_; }

  DWORD limits_ = GW_WIREFRAME | GW_Z_BUFFER;
  DWORD mode_ = GW_WIREFRAME | GW_Z_BUFFER;
  Matrix3 transform_;
  Point3 colors_[3];
  HitRegion* region_ = nullptr;
  DWORD hitCode_ = 0;
  Matrix3 worldToView_;
  float pixelsPerUnit_ = 1.0f;
  int width_ = 640, height_ = 480;
  std::vector<GWDrawCall> calls_;
  std::vector<GWLimitsSet> limitsSet_;
};

// Snap flags.
#define SNAP_IN_PLANE 0x0001

class ViewExp {
 public:
  GraphicsWindow* getGW() { return &gw_; }
  // The point of the construction plane (the view's plane through the origin) under window position m, in the
  // plane's own coordinates; out gets the window position it snapped to. The headless view snaps nothing.
  Point3 SnapPoint(const IPoint2& m, IPoint2& out, Matrix3* plane = nullptr, DWORD flags = 0);
  // Shows where a click at m would snap to.
  void SnapPreview(const IPoint2& m, IPoint2& out, Matrix3* plane = nullptr, DWORD flags = 0) {
    SnapPoint(m, out, plane, flags);
  }
  // The host's setting for icons that keep their size on screen.
  float NonScalingObjectSize() const { return nonScalingObjectSize_; }
  void SetNonScalingObjectSize(float size) { nonScalingObjectSize_ = size; }
  // The width of the view in world units at world point p (the same everywhere in an orthographic view).
  float GetVPWorldWidth(const Point3& p) const;
  // The scale of the view at p for icons that keep their size on screen: here, as orthographic, its world width.
  float GetScreenScaleFactor(const Point3& p) const { return GetVPWorldWidth(p); }

 private:
  GraphicsWindow gw_;
  float nonScalingObjectSize_ = 1.0f;
};

// The interface's colours by index: 0 selection, 1 subselection, 2 frozen objects, 35 lights, 36 target lines.
Point3 GetUIColor(int index);

// Object creation with the mouse: the host calls proc for every mouse message while an object is being created.
#define MOUSE_ABORT 0
#define MOUSE_POINT 1
#define MOUSE_MOVE 2
#define MOUSE_FREEMOVE 6
#define MOUSE_PROPCLICK 8
#define CREATE_CONTINUE 1
#define CREATE_STOP 0
#define CREATE_ABORT -1

class CreateMouseCallBack {
 public:
  virtual ~CreateMouseCallBack() = default;
  // msg: the mouse message; point: the number of the click so far; m: the window position; mat: the new object's
  // transform in construction-plane coordinates. Answers CREATE_CONTINUE, CREATE_STOP or CREATE_ABORT.
  virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};
