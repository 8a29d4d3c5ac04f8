// The renderer-material interface: a host material that the renderer shades natively carries it.
#pragma once

#include "host/host_types.h"

class ShadeContext;

namespace KUtils {

class KeloContext;
class BSDFSampler;
class KeloRenderer;

class KRenderMtl {
 public:
  virtual ~KRenderMtl() = default;

  virtual void renderBegin(TimeValue, KeloRenderer*) {}
  virtual void renderEnd(KeloRenderer*) {}
  virtual void frameBegin(TimeValue, KeloRenderer*) {}
  virtual void frameEnd(KeloRenderer*) {}
  // A BSDF for the shading point of `context`, taken on the context's render thread.
  virtual BSDFSampler* acquireBSDF(KeloContext& context, int flags) = 0;
  // Gives back a BSDF from acquireBSDF on the same thread; null is allowed.
  virtual void releaseBSDF(const KeloContext& context, BSDFSampler* bsdf) = 0;
  virtual void addRenderChannelId(int) {}
  // What the material offers the renderer beyond these operations, by id; a material that offers nothing answers
  // null, as this base does.
  virtual void* getExtension(int) { return nullptr; }

  // Shades the host shading context's point through acquireBSDF and releaseBSDF.
  void shade(ShadeContext& context);
};

}  // namespace KUtils
