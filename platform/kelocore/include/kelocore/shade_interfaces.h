// The parts through which the renderer shades the hit of a render instance: the Shadeable that shades it, the shade
// data (texture coordinates, bases, normal) and the shade instance (conversions between world and object space).
// Each part answers interfaces by id from a list of plug-in interfaces it carries.
#pragma once

#include <memory>

#include "context.h"
#include "ray_server.h"
#include "trace_point.h"
#include "uvw_provider.h"
#include "vector.h"

namespace KUtils {

// An interface a part hands out by id.
class PluginInterface {
 public:
  // 1 when this interface is the one of the id.
  virtual int supportsInterface(int id) const = 0;
  // Gives the interface up; called for the interfaces a list owns when the list goes.
  virtual void releaseInterface() {}

 protected:
  ~PluginInterface() = default;
};

// A part's list of plug-in interfaces; the newest is found first.
class PluginBase {
 public:
  PluginBase() = default;
  PluginBase(const PluginBase&) = delete;
  PluginBase& operator=(const PluginBase&) = delete;
  // Frees the list and releases the interfaces it owns.
  virtual ~PluginBase();

  // Puts an interface in front of the list; 1, or 0 when there is no memory for it.
  int addInterface(PluginInterface* iface, bool owned);
  // Takes the interface out of the list; 1, or 0 when it is not there. An owned interface is not released.
  int removeInterface(PluginInterface* iface);
  // The first interface of the list that answers the id; null when none does.
  PluginInterface* findInterface(int id) const;

 private:
  struct Node {
    PluginInterface* iface;
    bool owned;
    std::unique_ptr<Node> next;
  };
  std::unique_ptr<Node> head_;
};

// Shades a hit. It is the surface shader of the hits it answers for.
class Shadeable : public PluginBase, public SurfaceShader {
 public:
  virtual void fullShade(KeloContext& rc) = 0;
  void shade(KeloContext& rc) override { fullShade(rc); }
};

// Texture coordinates, their bases and the normal of a hit (texture channels are the surface's own: the channel
// argument of the renderer's texture queries is not looked at).
class KeloShadeData : public PluginBase, public UVWProvider {
 public:
  // The hit's texture coordinates.
  Vector getUVW(const KeloContext& rc, int channel) const override = 0;
  // How the texture coordinates change along the context's two position differentials.
  virtual void getUVWDerivs(const KeloContext& rc, Vector derivs[2]) const = 0;
  // The directions in which u, v and w grow, of unit length.
  virtual void getTextureBases(Vector bases[3]) const = 0;
  // The unit surface normal.
  virtual Vector getNormal() const = 0;

  // Per coordinate, the larger change of the two derivatives.
  Vector getDUVW(const KeloContext& rc, int channel) const override;
  // The texture bases with the third replaced by the context's normal, turned to the side the ray hit.
  void getUVWBases(const KeloContext& rc, int channel, Vector bases[3]) const override;
};

// The renderer's own shade-data interface: values the render instance holds.
class DefaultKeloShadeData : public PluginInterface {
 public:
  static constexpr int interfaceId = int(0xffff0002);
  DefaultKeloShadeData(const int& renderId, const int& gbufferId) : renderId_(renderId), gbufferId_(gbufferId) {}
  int supportsInterface(int id) const override { return id == interfaceId; }
  int getRenderId() const { return renderId_; }
  int getGBufferId() const { return gbufferId_; }

 private:
  const int& renderId_;
  const int& gbufferId_;
};

// World-space values of a hit as the shading sees them; the default answers them unchanged.
class DefaultKeloShadeInstance : public PluginInterface {
 public:
  static constexpr int interfaceId = int(0xffff0001);
  int supportsInterface(int id) const override { return id == interfaceId; }

  // The hit point.
  virtual Vector getHitPoint(const KeloContext& rc) const { return rc.hitPoint.toVector(); }
  // A world vector and point.
  virtual Vector vectorToObject(const KeloContext&, const Vector& v) const { return v; }
  virtual Vector pointToObject(const KeloContext&, const Vector& p) const { return p; }
  // An object vector and point.
  virtual Vector vectorToWorld(const KeloContext&, const Vector& v) const { return v; }
  virtual Vector pointToWorld(const KeloContext&, const Vector& p) const { return p; }
  // The hit point in world space, in double precision.
  virtual TracePoint getWorldHitPoint(const KeloContext& rc) const { return rc.hitPoint; }
};

// The same values in the object space of the instance hit.
class ObjectShadeInstance : public DefaultKeloShadeInstance {
 public:
  static constexpr int interfaceId = 0x77915061;
  int supportsInterface(int id) const override { return id == interfaceId; }
  Vector getHitPoint(const KeloContext& rc) const override { return pointToObject(rc, rc.hitPoint.toVector()); }

 protected:
  ~ObjectShadeInstance() = default;
};

// The shade instance of a hit: answers the renderer's interface queries from its list.
class KeloShadeInstance : public PluginBase, public InterfaceSource {
 public:
  void* getInterface(int id) override { return findInterface(id); }
};

}  // namespace KUtils
