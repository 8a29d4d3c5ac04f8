// The renderer light interface that a light descriptor hands the renderer, asked for by its id, and the
// descriptor part that keeps the render channels a light writes its direct light to.
#pragma once

#include <kelocore.h>

#include "host/interfaces.h"

namespace KUtils {

class KRenderLight : public BaseInterface {
 public:
  // The id a light descriptor answers with this interface.
  static constexpr ULONG idA = 0x0000ffff, idB = 0x12122005;

  Interface_ID GetID() override { return Interface_ID(0, 1); }
  // The direct light that the BRDF reflects at the context's point, shadows included.
  virtual Color getDirectLight(const KeloContext& rc, BRDFSampler& brdf) = 0;
  // Emits one photon into the photon context, its power scaled.
  virtual void emitPhoton(PhotonContext& pc, float powerScale) = 0;
  // The light's two emission densities.
  virtual void getEmissionDensities(float& first, float& second) {
    first = second = 1e18f;
  }
  // The emission density at the context's point.
  virtual void getEmissionDensityAt(const KeloContext&, float& density) { density = 1e18f; }
  // A light sampler for the context from the calling thread's pool; null when the light has none.
  virtual LightSampler* newLightSampler(const KeloContext&) { return nullptr; }
  virtual void deleteLightSampler(const KeloContext&, LightSampler*) {}
  // Adds a render channel the direct light is written to.
  virtual void addRenderChannel(int id, int flags) = 0;
  // The kind of light, for the renderer (0 plain, 2 photometric, 4 sun).
  virtual int getLightKind() { return 0; }
};

class KRenderLightWithChannels : public KRenderLight {
 public:
  void addRenderChannel(int id, int flags) override;

 protected:
  // Adds the light's answer for the context to each of its render channels the context's writer wants.
  void writeRenderChannels(const KeloContext& rc, const Color& light) const;

 private:
  Table<int, 100> channels_;
};

}  // namespace KUtils
