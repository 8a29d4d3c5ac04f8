// What every renderer material shares: per-thread BSDF pools from render begin to render end, taken and given back
// without a lock, and the render-channel ids the renderer registers.
#pragma once

#include <kelocore.h>
#include <kelorender.h>

#include <atomic>

#include "host/mtl.h"
#include "runtime/per_thread_pools.h"

namespace KUtils {

// Writes the one warning of a render in which a BSDF pool could not grow.
void reportBSDFPoolExhausted(const KeloContext& rc, const char* reason);

// A renderer material's KRenderMtl part with its pools of BSDF (a type deriving from BSDFSampler); the material
// sets each taken element up for its shading point in setupBSDF.
template <typename BSDF>
class RenderMtlGlue : public KRenderMtl {
 public:
  void renderBegin(TimeValue, KeloRenderer* renderer) override {
    bsdfPools.init(renderer ? renderer->getNumThreads() : 0);
    exhaustionReported_ = false;
  }

  void renderEnd(KeloRenderer*) override {
    bsdfPools.freePools();
    renderChannels.clear();
  }

  // An element of the calling thread's pool, set up for the point; null outside a render, for a thread index the
  // pools do not have, and when the pool cannot grow (then the renderer's log gets one warning per render).
  BSDFSampler* acquireBSDF(KeloContext& rc, int flags) override {
    ElementPool<BSDF>* pool = bsdfPools.pool(rc.threadIndex);
    if (!pool)
      return nullptr;
    PoolElement<BSDF>* element = nullptr;
    try {
      element = pool->take();
    } catch (const char* reason) {
      if (!exhaustionReported_.exchange(true))
        reportBSDFPoolExhausted(rc, reason);
      return nullptr;
    }
    setupBSDF(*element, rc, flags);
    return static_cast<BSDF*>(element);
  }

  void releaseBSDF(const KeloContext& rc, BSDFSampler* bsdf) override {
    if (!bsdf)
      return;
    if (ElementPool<BSDF>* pool = bsdfPools.pool(rc.threadIndex))
      pool->give(static_cast<PoolElement<BSDF>*>(static_cast<BSDF*>(bsdf)));
  }

  void addRenderChannelId(int id) override { renderChannels.append(id); }

 protected:
  virtual void setupBSDF(BSDF& bsdf, KeloContext& rc, int flags) = 0;

  PerThreadPools<BSDF> bsdfPools;
  Table<int, 100> renderChannels;

 private:
  std::atomic<bool> exhaustionReported_{false};
};

// The host's Shade of a renderer material: its G-buffer id goes to the context, then the renderer shades it.
void shadeThroughRenderer(const MtlBase& mtl, KRenderMtl& renderMtl, ShadeContext& context);

}  // namespace KUtils
