// Speed of the runtime: pooled objects against the heap, the spin-then-block lock, and the parallel-for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "runtime/critical_section.h"
#include "runtime/multi_threaded_for.h"
#include "runtime/element_pool.h"
#include "runtime/processors.h"

namespace {

// Stands for a pooled BSDF: a virtual interface and a few hundred bytes set up by its constructor.
class PooledObject {
 public:
  PooledObject() {
    for (int i = 0; i < 64; ++i)
      weights_[i] = static_cast<float>(i);
  }
  virtual ~PooledObject() = default;
  virtual float weight(int i) const { return weights_[i & 63]; }

 private:
  float weights_[64];
};

const int allCores = KUtils::getNumProcessors();

void poolTakeGive(benchmark::State& state) {
  // Each benchmark thread has a pool of its own, as each render thread does.
  KUtils::ElementPool<PooledObject> pool;
  for (auto _ : state) {
    KUtils::PoolElement<PooledObject>* element = pool.take();
    benchmark::DoNotOptimize(element);
    pool.give(element);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(poolTakeGive)->Threads(1)->Threads(allCores);

void newDelete(benchmark::State& state) {
  for (auto _ : state) {
    PooledObject* object = new PooledObject;
    benchmark::DoNotOptimize(object);
    delete object;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(newDelete)->Threads(1)->Threads(allCores);

KUtils::CriticalSection& sharedSection() {
  static KUtils::CriticalSection section(KUtils::CriticalSection::initSpin);
  return section;
}

void spinLockUncontended(benchmark::State& state) {
  KUtils::CriticalSection section(KUtils::CriticalSection::initSpin);
  for (auto _ : state) {
    KUtils::spinLock(section);
    section.leave();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(spinLockUncontended);

void spinLockContended(benchmark::State& state) {
  static long long counter = 0;
  KUtils::CriticalSection& section = sharedSection();
  for (auto _ : state) {
    KUtils::spinLock(section);
    benchmark::DoNotOptimize(++counter);
    section.leave();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(spinLockContended)->Threads(2)->Threads(allCores);

// A map filled four 4096-texel rows per job, with enough arithmetic per texel to stand for a flake search.
class RowFill : public KUtils::MultiThreadedFor {
 public:
  static constexpr int width = 4096;
  static constexpr int rowsPerJob = 4;

  explicit RowFill(int rows) : texels_(static_cast<size_t>(rows) * width) {}

 protected:
  void processJob(int job, KUtils::ThreadData*, int, int) override {
    for (int row = job * rowsPerJob; row < (job + 1) * rowsPerJob; ++row) {
      float* texel = &texels_[static_cast<size_t>(row) * width];
      for (int x = 0; x < width; ++x) {
        float value = 0;
        for (int k = 1; k <= 8; ++k)
          value += std::sqrt(static_cast<float>(x * k + row) * 0.37f) * 0.01f;
        texel[x] = value;
      }
    }
  }

 private:
  std::vector<float> texels_;
};

void parallelFor(benchmark::State& state) {
  constexpr int rows = 1024;
  const int threads = static_cast<int>(state.range(0));
  KUtils::ThreadManager manager;
  RowFill fill(rows);
  for (auto _ : state) {
    if (!fill.run(&manager, rows / RowFill::rowsPerJob, threads, 0, 1))
      state.SkipWithError("jobs left undone");
  }
  state.SetItemsProcessed(state.iterations() * rows * RowFill::width);
}
BENCHMARK(parallelFor)->DenseRange(1, allCores)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
