// Render objects: a host object that the renderer traces itself hands out a KRenderObject, which makes one
// KRenderInstance per node. The instance places its geometry for every frame and registers it with the core's ray
// server; its hits are shaded with the node's material.
#pragma once

#include <kelocore.h>

#include "host/object.h"
#include "host/render_instance.h"

namespace KUtils {

class KRenderInstance;

class KRenderObject {
 public:
  // The id under which a host object answers its render object.
  static constexpr ULONG interfaceId = 0x20122002;

  virtual ~KRenderObject() = default;
  // Binds the object to the node's evaluated state and the core before any instance is made; 1 on success.
  virtual int init(ObjectState& state, INode* node, KeloCore* core);
  virtual KRenderInstance* newRenderInstance(INode* node, KeloCore* core, int renderId) = 0;
  virtual void deleteRenderInstance(KRenderInstance* instance) = 0;
  virtual void renderBegin(TimeValue, KeloCore*) {}
  virtual void renderEnd(KeloCore*) {}
  virtual void frameBegin(TimeValue, KeloCore*) {}
  virtual void frameEnd(KeloCore*) {}
  // Hands geometry of the object's own (not of its instances) to the core's ray server for the frame.
  virtual void compileGeometry(KeloCore*) {}

 protected:
  ObjectState state_;
};

class KRenderInstance : public RenderInstance {
 public:
  // Binds the instance to its object, node, core and render id.
  void init(KRenderObject* object, INode* node, KeloCore* core, int renderId);

  Interval MeshValidity() override { return FOREVER; }
  Point3 GetFaceNormal(int) override { return Point3(); }
  Point3 GetFaceVertNormal(int, int) override { return Point3(); }
  void GetFaceVertNormals(int, Point3[3]) override {}
  Point3 GetCamVert(int) override { return Point3(); }
  void GetObjVerts(int, Point3[3]) override {}
  void GetCamVerts(int, Point3[3]) override {}
  virtual const char* getName() { return nullptr; }

  virtual void renderBegin(TimeValue, KeloCore*) {}
  // Keeps the frame's time and the node's object-to-world transform.
  virtual void frameBegin(TimeValue t, KeloCore* core);
  // Hands the frame's geometry to the core's ray server.
  virtual void compileGeometry(KeloCore*) {}
  virtual void frameEnd(KeloCore*) {}
  virtual void renderEnd(KeloCore*) {}

  // Shades the context's hit on this instance with the node's material; a node without one shades as grey Lambert.
  static void fullShade(KRenderInstance* instance, KeloContext& rc, int flags);
  // What the hit lets through of a shadow ray, by the node's material.
  Color shadowTransparency(KeloContext& rc);

  KRenderObject* renderObject() const { return object_; }
  KeloCore* core() const { return core_; }

 protected:
  int renderId_ = 0;
  int gbufferId_ = 0;
  SurfaceProperties surfaceProperties_;

 private:
  KRenderObject* object_ = nullptr;
  KeloCore* core_ = nullptr;
  TimeValue time_ = 0;
};

}  // namespace KUtils
