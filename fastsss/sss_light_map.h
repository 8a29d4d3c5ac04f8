// The owner of one of the material's two prepass maps (the light map or the back-scatter map): it makes the
// renderer's default map with the material's settings. The two owners differ only by their handles.
#pragma once

#include <kelocore.h>

class KeloFastSSS;

// The settings record the maps are made with, from the material's interpolation sample count and prepass rate.
KUtils::IrradianceMapSettings sssMapSettings(int interpolationSamples, int prepassRate);

class SSSLightMap : public KUtils::IrradianceMapOwner {
 public:
  explicit SSSLightMap(KeloFastSSS* owner) : material(owner) {}

  KUtils::IrradianceMap* newIrradianceMap() override;
  void deleteIrradianceMap(KUtils::IrradianceMap* map) override { KUtils::deleteDefaultIrradianceMap(map); }
  void prepassBegin(KUtils::IrradianceMap*) override {}
  void prepassEnd(KUtils::IrradianceMap*) override {}
  // Every level of the prepass is kept.
  void finalPassBegin(KUtils::IrradianceMap** location) override;
  int prepassOnly() override { return 0; }

  KeloFastSSS* material;
  int handle = -1;  // -1 while not registered
  int numThreads = 0;
};
