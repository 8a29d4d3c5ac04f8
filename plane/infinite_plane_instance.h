// The plane's render instance for one node: it places the plane in world space every frame, registers its
// primitive with the ray server and answers the renderer's questions about the plane's hits.
#pragma once

#include <kelocore.h>

#include "host/mesh.h"
#include "kelorender/render_object.h"
#include "plane/plane_primitive.h"
#include "runtime/matrix.h"

namespace KUtils {

// Texture coordinates are object-space positions at this scale: one unit of texture space is 100 object units.
constexpr float planeTextureScale = 0.01f;

class InfinitePlaneInstance : public KRenderInstance {
 public:
  InfinitePlaneInstance(KRenderObject* object, INode* node, KeloCore* core, int renderId);

  Interval MeshValidity() override { return FOREVER; }
  Point3 GetFaceNormal(int) override { return Point3(0.0f, 0.0f, 1.0f); }
  Point3 GetFaceVertNormal(int, int) override { return Point3(0.0f, 0.0f, 1.0f); }

  // The plane's transforms for the frame: object to world and its inverse.
  void frameBegin(TimeValue t, KeloCore* core) override;
  // Registers the plane with the core's ray server; a plane whose node is scaled to nothing has no inverse and
  // is left out with a warning.
  void compileGeometry(KeloCore* core) override;

  const Transform& planeTransform() const { return planeTransform_; }
  const Transform& inversePlaneTransform() const { return inverse_; }
  const PlanePrimitive& primitive() const { return primitive_; }
  GeometryGenerator* geometry() { return &geometry_; }

 private:
  class PlaneShadeable : public Shadeable {
   public:
    explicit PlaneShadeable(InfinitePlaneInstance& plane) : plane_(plane) {}
    void fullShade(KeloContext& rc) override { KRenderInstance::fullShade(&plane_, rc, 0); }
    Color shadowTransparency(KeloContext& rc) override { return plane_.shadowTransparency(rc); }

   private:
    InfinitePlaneInstance& plane_;
  };

  class PlaneShadeData : public KeloShadeData {
   public:
    explicit PlaneShadeData(InfinitePlaneInstance& plane);
    Vector getUVW(const KeloContext& rc, int channel) const override;
    void getUVWDerivs(const KeloContext& rc, Vector derivs[2]) const override;
    void getTextureBases(Vector bases[3]) const override;
    Vector getNormal() const override;

   private:
    InfinitePlaneInstance& plane_;
    DefaultKeloShadeData defaultPart_;
  };

  class PlaneObjectSpace : public ObjectShadeInstance {
   public:
    explicit PlaneObjectSpace(const InfinitePlaneInstance& plane) : plane_(plane) {}
    Vector vectorToObject(const KeloContext&, const Vector& v) const override;
    Vector pointToObject(const KeloContext&, const Vector& p) const override;
    Vector vectorToWorld(const KeloContext&, const Vector& v) const override;
    Vector pointToWorld(const KeloContext&, const Vector& p) const override;

   private:
    const InfinitePlaneInstance& plane_;
  };

  class PlaneShadeInstance : public KeloShadeInstance {
   public:
    explicit PlaneShadeInstance(const InfinitePlaneInstance& plane);

   private:
    DefaultKeloShadeInstance defaultPart_;
    PlaneObjectSpace objectPart_;
  };

  // Answers the plane's hit data and its shading parts.
  class PlaneGeometry : public GeometryGenerator {
   public:
    explicit PlaneGeometry(InfinitePlaneInstance& plane) : plane_(plane) {}
    void setIntersectionDataPacket(const RayPacket& rays, HitPacket& hits, const PacketLane* lanes,
                                   int count) const override;
    void setIntersectionData(const RayRecord& ray, HitRecord& hit) const override;
    Shadeable* getShadeable() const override { return &plane_.shadeable_; }
    KeloShadeInstance* getShadeInstance() const override { return &plane_.shadeInstance_; }
    KeloShadeData* getShadeData() const override { return &plane_.shadeData_; }
    SurfaceProperties* getSurfaceProperties() const override { return &plane_.surfaceProperties_; }

   private:
    // Writes the lanes first to first + count - 1.
    void fillRun(const RayPacket& rays, HitPacket& hits, int first, int count) const;

    InfinitePlaneInstance& plane_;
  };

  // The object-space (x, y) of a world point on the plane, the surface coordinates of its hit.
  void surfaceCoordinates(const Vector& world, float& u, float& v) const;

  PlaneShadeable shadeable_;
  PlaneShadeData shadeData_;
  PlaneShadeInstance shadeInstance_;
  PlaneGeometry geometry_;
  Transform planeTransform_;
  Transform inverse_;
  bool singular_ = false;
  Mesh mesh_;
  PlanePrimitive primitive_;
};

}  // namespace KUtils
