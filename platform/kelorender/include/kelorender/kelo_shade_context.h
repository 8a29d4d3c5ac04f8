// The renderer's shading context for host materials and textures: it lies inside a renderer context and answers
// the host's questions from it.
#pragma once

#include <kelocore.h>

#include "host/shade_context.h"

class INode;

namespace KUtils {

class KeloShadeContext : public ShadeContext {
 public:
  static constexpr ULONG classIdA = 0x777f469e, classIdB = 0x4b0675f2;

  KeloShadeContext(KeloContext& rc, INode* node, TimeValue time) : context(&rc), node_(node), time_(time) {
    rc.shadeContext = this;
    backFace = rc.hitSide;
    // The renderer's shading asks for shadows.
    shadow = TRUE;
  }

  Class_ID ClassID() override { return Class_ID(classIdA, classIdB); }
  TimeValue CurTime() override { return time_; }
  INode* Node() override { return node_; }
  Point3 P() override { return toPoint3(context->hitPoint.toVector()); }
  Point3 Normal() override { return toPoint3(context->normal); }
  Point3 V() override { return toPoint3(context->rayDir); }
  // By channel from the hit's surface; a surface that keeps no channels answers its one set for every channel.
  Point3 UVW(int channel) override {
    return toPoint3(context->uvwProvider ? context->uvwProvider->getUVW(*context, channel) : context->uvw);
  }
  Point3 DUVW(int channel) override {
    return toPoint3(context->uvwProvider ? context->uvwProvider->getDUVW(*context, channel) : Vector());
  }
  // The stand-in renders in world space: camera space is world space.
  Point3 PointTo(const Point3& p, int) override { return p; }
  Point3 VectorTo(const Point3& v, int) override { return v; }
  Point3 VectorFromNoScale(const Point3& v, int) override { return v; }
  Point3 VectorToNoScale(const Point3& v, int) override { return v; }

  KeloContext* context;

 private:
  static Point3 toPoint3(const Vector& v) { return Point3(v.x, v.y, v.z); }
  INode* node_;
  TimeValue time_;
};

}  // namespace KUtils
