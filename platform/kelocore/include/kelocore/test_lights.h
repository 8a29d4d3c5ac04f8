// The renderer's own simple lights: a point light and a directional light.
#pragma once

#include "color.h"
#include "light_instance.h"
#include "trace_point.h"
#include "vector.h"

namespace KUtils {

// Density given with light samples of lights that are a single point or direction.
constexpr float deltaLightDensity = 1e18f;

// A light of one point or one direction: the BRDF reflects its unshadowed light, dimmed by one shadow ray.
class TestLight : public LightInstance {
 public:
  // The direction from p towards the light (unit), the distance to it and the light arriving at p; 0 when none.
  virtual int sample(const TracePoint& p, Vector& dir, double& distance, Color& light) const = 0;
  Color directLight(const KeloContext& rc, BRDFSampler& brdf) override;
};

// Light falling off with the squared distance: intensity / r^2.
class PointLight : public TestLight {
 public:
  PointLight(const TracePoint& position, const Color& intensity) : position_(position), intensity_(intensity) {}
  int sample(const TracePoint& p, Vector& dir, double& distance, Color& light) const override;

 private:
  TracePoint position_;
  Color intensity_;
};

// Light from one direction (the direction the light travels), the same everywhere.
class DirectionalLight : public TestLight {
 public:
  DirectionalLight(const Vector& travel, const Color& color) : towards_(-normalize(travel)), color_(color) {}
  int sample(const TracePoint& p, Vector& dir, double& distance, Color& light) const override;

 private:
  Vector towards_;
  Color color_;
};

}  // namespace KUtils
