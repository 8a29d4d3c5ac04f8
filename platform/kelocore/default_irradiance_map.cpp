// The renderer's default irradiance map. During the prepass each render thread appends the samples it stores to a
// list of its own, so storing takes no lock; the end of the prepass merges the lists into one array in image order
// and builds a kd-tree on it (nanoflann: a proven radius search, header-only, from the distribution), which the final
// pass only reads.
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "kelocore/context.h"
#include "kelocore/irradiance_map.h"

namespace KUtils {

Color unpackSampleColor(uint32_t word) {
  if (word == 0)
    return Color(0.0f);
  const float scale = std::ldexp(1.0f, int(word >> 24) - 135);
  return Color(float(word & 0xff) * scale, float((word >> 8) & 0xff) * scale, float((word >> 16) & 0xff) * scale);
}

namespace {

// The rates a map may ask for: a prepass level finer than four samples per pixel side or coarser than one per 64
// pixels would cost without telling more.
constexpr int minPrepassRate = -6;
constexpr int maxPrepassRate = 2;
// Samples blended by one lookup at most, whatever the settings say.
constexpr int maxInterpolationSamples = 4096;

// The samples as nanoflann's point cloud.
struct SampleCloud {
  std::vector<IrradianceSample> samples;

  size_t kdtree_get_point_count() const { return samples.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return samples[i].position[dim]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

using SampleTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, SampleCloud>, SampleCloud, 3, uint32_t>;

// A sample stored during the prepass and the camera sample whose shading stored it. The tree's shape and the order of
// the sums over neighbours follow the order of the merged samples: merged in image order, the map (and so the
// picture) does not depend on which thread shaded which tile. One camera sample is shaded on one thread, so the
// samples it stores keep the order it stored them in.
struct PendingSample {
  IrradianceSample sample;
  int pixelY, pixelX, sampleIndex;

  std::tuple<int, int, int, int> imageOrder() const { return {sample.level, pixelY, pixelX, sampleIndex}; }
};

class DefaultIrradianceMap : public IrradianceMap {
 public:
  void init(int numThreads, const IrradianceMapSettings& settings, int interpolate) override {
    pending_.clear();
    pending_.resize(size_t(std::max(0, numThreads)));
    cloud_.samples.clear();
    tree_.reset();
    frozen_ = false;
    level_ = 0;
    interpolate_ = interpolate;
    interpolationSamples_ =
        std::clamp(settings.getInt(IrradianceMapSettings::interpolationSamplesWord), 1, maxInterpolationSamples);
    minRate_ = std::clamp(settings.getInt(IrradianceMapSettings::minRateWord), minPrepassRate, maxPrepassRate);
    maxRate_ = std::clamp(settings.getInt(IrradianceMapSettings::maxRateWord), minPrepassRate, maxPrepassRate);
    if (minRate_ > maxRate_)
      std::swap(minRate_, maxRate_);
  }

  Color evaluate(Color& out, const KeloContext& rc, IrradianceSampler& sampler, int, const Color& lobeColor,
                 const Vector* point) override {
    out = Color(0.0f);
    if (lobeColor.maxComponent() <= 0.0f)
      return out;
    const Vector p = point ? *point : rc.hitPoint.toVector();
    const Vector n = rc.normal;
    if (!frozen_) {
      const int thread = rc.threadIndex;
      if (rc.passMode == PASS_PREPASS && thread >= 0 && thread < int(pending_.size())) {
        IrradianceSample record{{p.x, p.y, p.z}, {n.x, n.y, n.z}, sampler.getRadius(), 0u, level_};
        sampler.sample(out, p, n, &record);
        pending_[size_t(thread)].push_back(PendingSample{record, rc.pixelY, rc.pixelX, rc.sampleIndex});
        return out;
      }
      return sampler.sample(out, p, n, nullptr);
    }
    if (blend(out, p, n, sampler.getRadius()))
      return out;
    return sampler.sample(out, p, n, nullptr);
  }

  void getPrepassRates(int& minRate, int& maxRate) const override {
    minRate = minRate_;
    maxRate = maxRate_;
  }

  void beginPrepassLevel(int level) override { level_ = level; }

  void finishPrepass(int levelMask) override {
    std::vector<PendingSample> kept;
    for (auto& list : pending_) {
      for (const PendingSample& p : list)
        if (p.sample.level >= 0 && p.sample.level < 31 && (levelMask >> p.sample.level & 1))
          kept.push_back(p);
      list.clear();
      list.shrink_to_fit();
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PendingSample& a, const PendingSample& b) { return a.imageOrder() < b.imageOrder(); });
    cloud_.samples.clear();
    cloud_.samples.reserve(kept.size());
    for (const PendingSample& p : kept)
      cloud_.samples.push_back(p.sample);
    tree_ = std::make_unique<SampleTree>(3, cloud_, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree_->buildIndex();
    frozen_ = true;
  }

  size_t sampleCount() const override {
    if (frozen_)
      return cloud_.samples.size();
    size_t count = 0;
    for (const auto& list : pending_)
      count += list.size();
    return count;
  }

 private:
  // The samples within the radius of p facing p's side, each weighted by 1 - distance / radius, the nearest
  // interpolationSamples_ of them (or only the nearest without interpolation). False when none has weight.
  bool blend(Color& out, const Vector& p, const Vector& n, float radius) const {
    if (!tree_ || !(radius > 0.0f) || !std::isfinite(radius))
      return false;
    thread_local std::vector<std::pair<uint32_t, float>> found;
    nanoflann::SearchParams params;
    params.sorted = false;
    const float query[3] = {p.x, p.y, p.z};
    tree_->radiusSearch(query, radius * radius, found, params);
    // Samples on a surface facing the other way (the far side of a thin wall) belong to that surface.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const std::pair<uint32_t, float>& f) {
                                 const float* sn = cloud_.samples[f.first].normal;
                                 return sn[0] * n.x + sn[1] * n.y + sn[2] * n.z <= 0.0f;
                               }),
                found.end());
    const size_t keep = interpolate_ ? size_t(interpolationSamples_) : 1;
    const auto nearer = [](const std::pair<uint32_t, float>& a, const std::pair<uint32_t, float>& b) {
      return a.second < b.second;
    };
    if (found.size() > keep) {
      std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(keep - 1), found.end(), nearer);
      found.resize(keep);
    }
    Color sum;
    float weights = 0.0f;
    for (const auto& f : found) {
      const float w = keep == 1 ? 1.0f : 1.0f - std::sqrt(f.second) / radius;
      if (w <= 0.0f)
        continue;
      sum += unpackSampleColor(cloud_.samples[f.first].color) * w;
      weights += w;
    }
    if (weights <= 0.0f)
      return false;
    out = sum / weights;
    return true;
  }

  std::vector<std::vector<PendingSample>> pending_;  // by render thread, during the prepass
  SampleCloud cloud_;
  std::unique_ptr<SampleTree> tree_;
  bool frozen_ = false;
  int level_ = 0;
  int interpolate_ = 1;
  int interpolationSamples_ = 1;
  int minRate_ = 0, maxRate_ = 0;
};

}  // namespace

IrradianceMap* newDefaultIrradianceMap() { return new DefaultIrradianceMap(); }

void deleteDefaultIrradianceMap(IrradianceMap* map) { delete map; }

}  // namespace KUtils
