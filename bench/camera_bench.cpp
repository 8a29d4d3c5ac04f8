// Camera rays: the dome camera's single rays and its batch of 64 against 64 single rays, and the thin-lens camera's
// rays with derivatives.
#include <benchmark/benchmark.h>

#include <kelocore.h>

#include "domecamera/dome_camera_rays.h"
#include "domecamera/pinhole_camera.h"

namespace KUtils {
namespace {

// 640 is ten lanes of 64, and first always grows by 64, so one batch of lanes never straddles two
// image rows.
constexpr int kWidth = 640, kHeight = 360;

// Gives the same settings at every time value.
class BenchDome : public DomeCameraRays {
 protected:
  DomeSettings settingsAt(TimeValue) override { return DomeSettings{0, 0, 3.14159265f}; }
};

// Members start in declaration order: the core before the renderer that takes it, and the
// one-thread renderer before the camera begins its frame on it.
struct DomeFrame {
  KeloCore core;
  KeloRenderer renderer{core, 1};
  BenchDome camera;

  // The camera frame and image size are written before frameBegin is called.
  DomeFrame() {
    renderer.frameData().setCamera(
        lookAtFrame(TracePoint(0.0, -7.6, 2.7), TracePoint(0.0, 0.0, 0.8), Vector(0.0f, 0.0f, 1.0f)));
    renderer.frameData().width = kWidth;
    renderer.frameData().height = kHeight;
    camera.frameBegin(&renderer);
  }
};

// Image points of a row of the image, 64 at a time, as the driver hands them out.
struct Lanes {
  double xs[64], ys[64];
  // Zero in every lane; only the batch call reads them.
  int indices[64] = {}, passes[64] = {};
  float ss[64], ts[64];
  // Lane l takes pixel first + l at its centre: with first = 704, lane 0 is x 64.5, y 1.5, and
  // after 230,400 pixels y wraps back to the top. Across the lanes, s runs up from 0 and t runs
  // down from 63/64.
  void row(int first) {
    for (int lane = 0; lane < 64; ++lane) {
      const int pixel = first + lane;
      xs[lane] = pixel % kWidth + 0.5;
      ys[lane] = (pixel / kWidth) % kHeight + 0.5;
      ss[lane] = float(lane) / 64.0f;
      ts[lane] = float(63 - lane) / 64.0f;
    }
  }
};

void BM_DomeScreenRay(benchmark::State& state) {
  DomeFrame frame;
  const KeloCamera& camera = frame.camera;
  Lanes lanes;
  int first = 0;
  for (auto _ : state) {
    lanes.row(first);
    first += 64;
    for (int lane = 0; lane < 64; ++lane) {
      CameraRay ray;
      RayDerivatives derivs;
      float start = 0.0f, end = 0.0f;
      Color weight(1.0f);
      // The returned flag is ignored; the ray and derivatives are kept alive either way.
      camera.getScreenRay(lanes.xs[lane], lanes.ys[lane], 0.0, 0, 0, ray, start, end, derivs, weight);
      benchmark::DoNotOptimize(ray);
      benchmark::DoNotOptimize(derivs);
    }
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DomeScreenRay);

// 64 single rays stored into a packet, as a renderer without the batch would fill it.
void BM_DomeSixtyFourSingleRaysIntoAPacket(benchmark::State& state) {
  DomeFrame frame;
  const KeloCamera& camera = frame.camera;
  Lanes lanes;
  CameraRayPacket packet;
  packet.count = 64;
  int first = 0;
  for (auto _ : state) {
    lanes.row(first);
    first += 64;
    for (int lane = 0; lane < 64; ++lane) {
      CameraRay ray;
      RayDerivatives derivs;
      Color weight(1.0f, 1.0f, 1.0f);
      // start and end go to getScreenRay as the lane's own slots, reset before each call.
      packet.start[lane] = 0.0f;
      packet.end[lane] = cameraRayEnd;
      // Only a ray that getScreenRay accepts is stored; a rejected lane keeps whatever the packet
      // held before.
      if (camera.getScreenRay(lanes.xs[lane], lanes.ys[lane], 0.0, 0, 0, ray, packet.start[lane], packet.end[lane],
                              derivs, weight)) {
        packet.setCameraRay(lane, ray);
        packet.setWeight(lane, weight);
        packet.setDerivatives(lane, derivs);
      }
    }
    benchmark::DoNotOptimize(packet);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DomeSixtyFourSingleRaysIntoAPacket);

void BM_DomeBatchOf64(benchmark::State& state) {
  DomeFrame frame;
  const KeloCamera& camera = frame.camera;
  Lanes lanes;
  CameraRayPacket packet;
  int first = 0;
  for (auto _ : state) {
    lanes.row(first);
    first += 64;
    // Set before every call, so each batch asks for 64 rays whatever the last call left in count.
    packet.count = 64;
    camera.getScreenRays(packet, lanes.xs, lanes.ys, lanes.indices, lanes.passes);
    benchmark::DoNotOptimize(packet);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DomeBatchOf64);

void BM_ThinLensScreenRayWithDerivatives(benchmark::State& state) {
  PinholeCamera camera;
  camera.lookAt(TracePoint(0.0, -7.6, 2.7), TracePoint(0.0, 0.0, 0.8), Vector(0.0f, 0.0f, 1.0f));
  camera.setImage(float(kWidth), float(kHeight), 0.78f);
  camera.setLens(0.05f, 7.5f);
  camera.setAperture(1.0f, 1, 6, 0.2f, 0.1f);
  Lanes lanes;
  int first = 0;
  for (auto _ : state) {
    lanes.row(first);
    first += 64;
    for (int lane = 0; lane < 64; ++lane) {
      CameraRay ray;
      RayDerivatives derivs;
      // Each lane passes its own s and t from Lanes::row.
      camera.getScreenRay(lanes.xs[lane], lanes.ys[lane], lanes.ss[lane], lanes.ts[lane], ray, &derivs);
      benchmark::DoNotOptimize(ray);
      benchmark::DoNotOptimize(derivs);
    }
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ThinLensScreenRayWithDerivatives);

}  // namespace
}  // namespace KUtils
