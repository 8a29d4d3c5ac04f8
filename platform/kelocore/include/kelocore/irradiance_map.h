// Irradiance maps: caches of light at surface points that a prepass fills and the final pass interpolates. A
// material that wants one registers an owner with the core; the owner makes the map, and the map asks the material's
// sampler for the value of each sample it stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "color.h"
#include "vector.h"

namespace KUtils {

class KeloContext;

// One stored sample. The colour is a packed word: bits 0-23 red, green and blue bytes, bits 24-31 an exponent byte
// (see unpackSampleColor).
struct IrradianceSample {
  float position[3];
  float normal[3];
  float radius;
  uint32_t color;
  int level;  // the prepass level that stored it
};
static_assert(offsetof(IrradianceSample, color) == 28, "samplers write the packed colour at byte 28");

// The colour of a packed sample word: each byte times 2^(exponent byte - 135); the word 0 is black.
Color unpackSampleColor(uint32_t word);

// Computes the value of a sample for a map; made by the material on its stack for one map call.
class IrradianceSampler {
 public:
  // The value at the context's point (position and normal are the map's, given for samplers that want them). With a
  // record, the sampler writes the value's packed word into it.
  virtual Color sample(Color& out, const Vector& position, const Vector& normal, IrradianceSample* record) = 0;
  // The radius around a point over which the map gathers samples for it.
  virtual float getRadius() = 0;

 protected:
  ~IrradianceSampler() = default;
};

// The settings a map is made with: 22 words of 32 bits, each an int or a float. The default map reads the
// interpolation sample count and the two prepass rates (0: one level at the image's resolution, -1 at half of it,
// 1 at twice it); the other words belong to the maps that read them.
struct IrradianceMapSettings {
  static constexpr int interpolationSamplesWord = 5;  // the most samples one lookup blends
  static constexpr int minRateWord = 13;
  static constexpr int maxRateWord = 14;

  uint32_t words[22] = {};

  void setInt(int word, int32_t value) { words[word] = uint32_t(value); }
  void setFloat(int word, float value) { std::memcpy(&words[word], &value, sizeof value); }
  int32_t getInt(int word) const { return int32_t(words[word]); }
};
static_assert(sizeof(IrradianceMapSettings) == 88, "the settings record is 22 words");

class IrradianceMap {
 public:
  virtual ~IrradianceMap() = default;

  // Readies the map for a render on numThreads threads. interpolate 1 blends the samples around a point; 0 takes
  // the nearest.
  virtual void init(int numThreads, const IrradianceMapSettings& settings, int interpolate) = 0;
  // The map's value at the context's hit point (or at *point when given) for a lobe of lobeColor. During the prepass
  // a context of the prepass stores a new sample there (the sampler computes it); in the final pass the samples
  // within the sampler's radius are blended, weighted by how near they are. Where the map has no sample to give, the
  // sampler computes the value without storing it. A black lobe colour answers black.
  virtual Color evaluate(Color& out, const KeloContext& rc, IrradianceSampler& sampler, int flags,
                         const Color& lobeColor, const Vector* point) = 0;
  // The prepass levels the map wants, as rates (see IrradianceMapSettings).
  virtual void getPrepassRates(int& minRate, int& maxRate) const = 0;
  // The prepass level whose samples are stored next (0 the first).
  virtual void beginPrepassLevel(int level) = 0;
  // Ends the prepass: the samples of the levels in the mask (bit i level i) are kept for the final pass, which reads
  // the map without changing it.
  virtual void finishPrepass(int levelMask) = 0;
  // Samples stored so far.
  virtual size_t sampleCount() const = 0;
};

// The default map of the renderer: a kd-tree over the samples of every thread.
IrradianceMap* newDefaultIrradianceMap();
void deleteDefaultIrradianceMap(IrradianceMap* map);

// What a material registers with the core for a map of its own. The renderer calls the operations in this order in
// a render with a prepass: newIrradianceMap, prepassBegin, prepassEnd, finalPassBegin, and deleteIrradianceMap at
// render end (or right after the prepass for a map wanted for the prepass only).
class IrradianceMapOwner {
 public:
  virtual IrradianceMap* newIrradianceMap() = 0;
  virtual void deleteIrradianceMap(IrradianceMap* map) = 0;
  virtual void prepassBegin(IrradianceMap* map) = 0;
  virtual void prepassEnd(IrradianceMap* map) = 0;
  // The prepass is over; the owner readies the map held at the location for the final pass.
  virtual void finalPassBegin(IrradianceMap** location) = 0;
  // 1 when the map serves the prepass only; 0 keeps it for the final pass.
  virtual int prepassOnly() = 0;

 protected:
  ~IrradianceMapOwner() = default;
};

}  // namespace KUtils
