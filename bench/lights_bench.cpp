// Speed of the IES light's pieces: the candela lookup against the bare angle functions it has to call, and the
// profile reader against bare number conversion of the same text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lights/candela_lookup.h"
#include "lights/ies_profile.h"
#include "runtime/processors.h"

namespace {

const int allCores = KUtils::getNumProcessors();

// A type C profile text of h x v angles over the full sphere with a varying table.
std::string profileText(int horizontal, int vertical) {
  std::string text = "IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 " + std::to_string(vertical) + " " +
                     std::to_string(horizontal) + " 1 2 0 0 0\n1 1 100\n";
  for (int j = 0; j < vertical; ++j) text += std::to_string(vertical > 1 ? 180.0 * j / (vertical - 1) : 0.0) + " ";
  text += "\n";
  for (int i = 0; i < horizontal; ++i)
    text += std::to_string(horizontal > 1 ? 360.0 * i / (horizontal - 1) : 0.0) + " ";
  text += "\n";
  for (int i = 0; i < horizontal; ++i) {
    for (int j = 0; j < vertical; ++j) text += std::to_string(100.0 + 50.0 * std::sin(0.1 * i + 0.05 * j)) + " ";
    text += "\n";
  }
  return text;
}

// Enough directions that none repeats within a run: over a short cycle (a few thousand) the branch predictor
// learns the outcomes of the angle functions' branches, which makes the bare loop below twice as fast as it is
// on fresh directions and measures the predictor instead of the lookup.
constexpr std::size_t kDirectionCount = std::size_t(1) << 18;

std::vector<KUtils::Vector> directions() {
  std::mt19937 rng(7);
  std::normal_distribution<float> n;
  std::vector<KUtils::Vector> result(kDirectionCount);
  for (KUtils::Vector& d : result) {
    d = KUtils::Vector(n(rng), n(rng), n(rng));
    d = d / d.length();
  }
  return result;
}

const std::vector<KUtils::Vector> kDirections = directions();

// Lookups are timed in blocks, each followed by a block of the bare angle functions over the same directions in a
// loop of the same shape, so that the ratio of the two ("vsBare") is taken under the same load. The time column
// is the candela blocks' only; "ns" and "bareNs" are per lookup.
constexpr int kBlock = 256;

template <typename Lookup>
double timeBlock(std::size_t first, const Lookup& lookup) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t k = first; k < first + kBlock; ++k) {
    benchmark::DoNotOptimize(lookup(kDirections[k & (kDirectionCount - 1)]));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void candela(benchmark::State& state) {
  static const IESProfile profiles[] = {
      [] { IESProfile p; parseIESText(p, profileText(1, 19), "b"); return p; }(),
      [] { IESProfile p; parseIESText(p, profileText(73, 37), "b"); return p; }(),
      [] { IESProfile p; parseIESText(p, profileText(361, 181), "b"); return p; }(),
  };
  const IESProfile& profile = profiles[state.range(0)];
  const int mode = int(state.range(1));
  std::size_t first = std::size_t(state.thread_index()) * 97;
  double candelaSeconds = 0.0, bareSeconds = 0.0;
  for (auto _ : state) {
    const double seconds =
        timeBlock(first, [&](const KUtils::Vector& d) { return getCandela(profile, d, mode); });
    bareSeconds += timeBlock(first, [](const KUtils::Vector& d) { return std::atan2(d.y, d.x) + std::acos(-d.z); });
    state.SetIterationTime(seconds);
    candelaSeconds += seconds;
    first += kBlock;
  }
  const double lookups = double(state.iterations()) * kBlock;
  state.SetItemsProcessed(int64_t(lookups));
  state.counters["ns"] = benchmark::Counter(candelaSeconds * 1e9 / lookups, benchmark::Counter::kAvgThreads);
  state.counters["bareNs"] = benchmark::Counter(bareSeconds * 1e9 / lookups, benchmark::Counter::kAvgThreads);
  state.counters["vsBare"] = benchmark::Counter(candelaSeconds / bareSeconds, benchmark::Counter::kAvgThreads);
  state.SetLabel(state.range(0) == 0 ? "1x19" : (state.range(0) == 1 ? "73x37" : "361x181"));
}
BENCHMARK(candela)->ArgsProduct({{0, 1, 2}, {1, 2}})->UseManualTime()->Threads(1)->Threads(allCores);

// The least any lookup must do: the two angles of the direction. On every row here, items_per_second at all
// cores over that at one thread is the scaling (wall time: the candela rows' manual time, this one's real time).
void bareAngles(benchmark::State& state) {
  std::size_t k = std::size_t(state.thread_index()) * 97;
  for (auto _ : state) {
    const KUtils::Vector& d = kDirections[k++ & (kDirectionCount - 1)];
    benchmark::DoNotOptimize(std::atan2(d.y, d.x) + std::acos(-d.z));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bareAngles)->UseRealTime()->Threads(1)->Threads(allCores);

// The same over a cycle of 4096 directions, to show what a short cycle does to the bare functions' time.
void bareAnglesCycled(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    const KUtils::Vector& d = kDirections[k++ & 4095];
    benchmark::DoNotOptimize(std::atan2(d.y, d.x) + std::acos(-d.z));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bareAnglesCycled);

const std::string kLargeProfile = profileText(361, 181);

void parseProfile(benchmark::State& state) {
  for (auto _ : state) {
    IESProfile profile;
    benchmark::DoNotOptimize(parseIESText(profile, kLargeProfile, "b").isError());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLargeProfile.size()));
}
BENCHMARK(parseProfile);

// Bare strtof over the numbers of the same text (the photometric data after the tilt line).
void bareStrtof(benchmark::State& state) {
  const char* data = kLargeProfile.c_str() + kLargeProfile.find("TILT=NONE") + 10;
  for (auto _ : state) {
    const char* p = data;
    char* end = nullptr;
    float sum = 0.0f;
    for (float value = std::strtof(p, &end); end != p; value = std::strtof(p, &end)) {
      sum += value;
      p = end;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLargeProfile.size()));
}
BENCHMARK(bareStrtof);

}  // namespace
