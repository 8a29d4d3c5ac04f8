// The metallic-flake layer: the flakes that cover a shading point, read from the flake maps, each reflecting light
// in a glossy lobe around its own normal.
#pragma once

#include <kelocore.h>

#include "bitmaps/bmp_float_buf.h"
#include "carpaint/car_paint_shading_params.h"
#include "carpaint/flake_mapping_frame.h"
#include "carpaint/flake_orientation.h"

namespace KUtils {

class FlakesBSDF : public BSDFSampler, public BRDFSampler {
 public:
  static constexpr int samplerId = 0x873221;
  static constexpr int maxFlakes = flakeOrientationBins;
  // Values of the filtering argument of init.
  static constexpr int simpleFiltering = 0;
  static constexpr int directionalFiltering = 1;

  // Sets the layer up for a shading point and answers, in weightOut, the part of the light it lets through to the
  // layers below (one minus the flakes' coverage). lookup: where the point reads the maps and the tangent frame of
  // their flake normals. The maps, bin count, orientation table and cells per side are the material's flake maps:
  // with simple filtering one map of flake normals; with directional filtering binCount / 4 maps of four bins each
  // and a coverage map after them. No maps (null): no flakes, everything passes. opaque: the flakes hide what lies
  // below them (the car paint), so that their colours are not thinned by the coverage.
  void init(Color& weightOut, const FlakeMappingFrame& lookup, KeloContext& rc, const CarPaintShadingParams& params,
            int binCount, MipMapBmpFloatBuf* const* maps, const FlakeOrientationTable* orientationTable,
            int cellsPerSide, int filtering, int opaque);

  // BSDFSampler
  BRDFSampler* getBRDF(BSDFSide side) override;

  // BRDFSampler
  Color getDiffuseColor(Color&) override { return Color(0.0f); }
  Color getLightMult(Color& mult) override;
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
             int flags) override;
  int getNumSamples(const KeloContext&) override { return sampleCount; }
  Color getTransparency(const KeloContext&) override { return opaque ? Color(0.0f) : transparency; }
  KeloContext* getNewContext(const KeloContext& rc, int& samplerIdOut, int allowDiffuse) override;
  float setupContext(const KeloContext& parent, KeloContext& child, float u, int) override;
  const int* getRenderChannels() override { return RenderChannelsInfo::reflectChannels; }

  int doubleSided = 0, hitSide = 0;
  int traceFlag = 0;           // 1: flake reflections are traced
  float cutoff = 0.0f;
  Color reflectionColor;       // the flakes' colours summed, clamped to [0, 1]
  Color transparency;          // grey: one minus the coverage
  Color flakeColor;            // the input flake colour, the weight of traced rays
  int flakeCount = 0;
  int flakeBins[maxFlakes] = {};
  float flakeWeights[maxFlakes] = {};
  Vector flakeNormals[maxFlakes];  // on the side that was hit
  Color flakeColors[maxFlakes];
  float weightSum = 0.0f;
  float colorScale = 1.0f;     // what the flake colours are scaled by beyond their weights: 1 / coverage when opaque
  float alpha = 0.0f;          // the roughness of every flake's lobe; below 1e-6 a mirror
  int sampleCount = 0;
  int opaque = 0;

 private:
  // Reads the flakes at the point from the maps into the flake arrays; answers the coverage.
  float readFlakes(const FlakeMappingFrame& lookup, const KeloContext& rc, const CarPaintShadingParams& params,
                   int binCount, MipMapBmpFloatBuf* const* maps, const FlakeOrientationTable* orientationTable,
                   int cellsPerSide, int filtering);
  void addFlake(int bin, float weight, const Vector& tangentDir, const FlakeMappingFrame& lookup,
                const KeloContext& rc, float orientation);
  // The lobe of the flake with normal f for the light direction dir and the ray direction d; 1e18 for a mirror.
  float lobe(const Vector& f, const Vector& dir, const Vector& d) const;
  bool mirrorLobe() const;
};

}  // namespace KUtils
