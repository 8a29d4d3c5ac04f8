/*
 * Builds the settings record for the material's prepass maps and lets the renderer create, delete
 * and finish those maps through the owner interface.
 */
#include "fastsss/sss_light_map.h"

#include "fastsss/kelo_fast_sss.h"

KUtils::IrradianceMapSettings sssMapSettings(int interpolationSamples, int prepassRate) {
  KUtils::IrradianceMapSettings s;  // every word starts at 0, the two the maps leave to us among them
  s.setFloat(0, 1.0f);
  s.setFloat(1, 1.0f);
  s.setFloat(3, 0.8f);
  s.setInt(5, interpolationSamples);
  s.setInt(6, 1);
  s.setInt(7, 1);
  s.setInt(9, 4);
  s.setInt(12, 1);
  s.setInt(13, prepassRate);
  s.setInt(14, prepassRate);
  s.setInt(21, 1);
  return s;
}

KUtils::IrradianceMap* SSSLightMap::newIrradianceMap() {
  KUtils::IrradianceMap* map = KUtils::newDefaultIrradianceMap();
  int interpolationSamples = 128, prepassRate = -1;
  // Without a material or block, the maps use 128 samples and rate -1, the block's defaults. The
  // values are read at time 0.
  if (IParamBlock2* pb = material ? material->GetParamBlock(0) : nullptr) {
    Interval unused;
    pb->GetValue(pb_interpolation_samples, 0, interpolationSamples, unused);
    pb->GetValue(pb_prepass_rate, 0, prepassRate, unused);
  }
  map->init(numThreads, sssMapSettings(interpolationSamples, prepassRate), 1);
  return map;
}

void SSSLightMap::finalPassBegin(KUtils::IrradianceMap** location) {
  // There is nothing to finish when no map was made.
  if (location && *location)
    (*location)->finishPrepass(0x7fff);
}
