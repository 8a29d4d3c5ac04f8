// What the multi-sub and composite textures cost beyond their sub-textures' own evaluation, per call, on one
// thread and on every core. Each texture's benchmark has a baseline that evaluates its sub-textures directly: the
// difference of the two is the texture's overhead. The textures come from their built libraries, loaded as the host
// loads them, and are reached through the host's texture calls.
#include <benchmark/benchmark.h>

#include <hostsdk.h>
#include <host/library_loader.h>
#include <platform/host/test_texmap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The parameters the benchmark sets: the multi-sub's slot n texture, and the composite's sources and operator.
constexpr ParamID multiSubSlotTexmap(int n) { return static_cast<ParamID>(5 * n + 2); }
constexpr ParamID kSourceA = 0, kSourceB = 1, kOperator = 2;
constexpr int kMultiply = 3;

class Textures {
 public:
  Textures() {
    for (const char* library : {"kelomultimap.so", "kelocomptex.so"}) {
      std::string error;
      if (!loader.Load(std::string(PLUGINS_DIR) + "/" + library, error)) {
        std::fprintf(stderr, "textures_bench: %s\n", error.c_str());
        std::exit(1);
      }
    }
    // Every slot holds the one sub-texture, so each material id finds a texture behind its search.
    multiSub = create("KeloMultiSubTex");
    for (int n = 1; n <= 20; ++n) multiSub->GetParamBlock(0)->SetValue(multiSubSlotTexmap(n), 0, slotTexture);
    composite = create("KeloCompTex");
    composite->GetParamBlock(0)->SetValue(kSourceA, 0, sourceA);
    composite->GetParamBlock(0)->SetValue(kSourceB, 0, sourceB);
    composite->GetParamBlock(0)->SetValue(kOperator, 0, kMultiply);
    Interval valid = FOREVER;
    multiSub->Update(0, valid);
    composite->Update(0, valid);
  }

  LibraryLoader loader;
  ConstantTexmap* slotTexture = new ConstantTexmap();  // owned by the multi-sub's block
  ConstantTexmap* sourceA = new ConstantTexmap();      // owned by the composite's block
  ConstantTexmap* sourceB = new ConstantTexmap();
  Texmap* multiSub = nullptr;
  Texmap* composite = nullptr;

 private:
  Texmap* create(const char* className) {
    for (const auto& library : loader.Libraries())
      for (ClassDesc* desc : library->classes)
        if (std::strcmp(desc->ClassName(), className) == 0)
          return dynamic_cast<Texmap*>(static_cast<Animatable*>(desc->Create(FALSE)));
    std::fprintf(stderr, "textures_bench: no class %s\n", className);
    std::exit(1);
  }
};

// Made at the first run, which has one thread; the libraries stay loaded to the end.
Textures& textures() {
  static Textures* made = new Textures();
  return *made;
}

// Evaluations of a texture, the material id running over the 20 slots.
void evaluateOverMaterialIds(benchmark::State& state, Texmap& texture) {
  ShadeContext sc;
  int i = 0;
  for (auto _ : state) {
    sc.mtlNum = i++ % 20;
    benchmark::DoNotOptimize(texture.EvalColor(sc));
  }
  state.SetItemsProcessed(state.iterations());
}

// Baseline of the multi-sub: the slot's sub-texture alone.
void SubTextureAlone(benchmark::State& state) { evaluateOverMaterialIds(state, *textures().slotTexture); }

// The multi-sub over that texture.
void MultiSub(benchmark::State& state) { evaluateOverMaterialIds(state, *textures().multiSub); }

// Baseline of the composite: its two sources alone.
void TwoSourcesAlone(benchmark::State& state) {
  Texmap& a = *textures().sourceA;
  Texmap& b = *textures().sourceB;
  ShadeContext sc;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.EvalColor(sc));
    benchmark::DoNotOptimize(b.EvalColor(sc));
  }
  state.SetItemsProcessed(state.iterations());
}

// The composite multiplying them.
void Composite(benchmark::State& state) {
  Texmap& texture = *textures().composite;
  ShadeContext sc;
  for (auto _ : state) benchmark::DoNotOptimize(texture.EvalColor(sc));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(SubTextureAlone)->Threads(1)->ThreadPerCpu()->UseRealTime();
BENCHMARK(MultiSub)->Threads(1)->ThreadPerCpu()->UseRealTime();
BENCHMARK(TwoSourcesAlone)->Threads(1)->ThreadPerCpu()->UseRealTime();
BENCHMARK(Composite)->Threads(1)->ThreadPerCpu()->UseRealTime();

}  // namespace
