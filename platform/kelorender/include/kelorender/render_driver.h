// The render driver: turns a host scene into a rendered image through the renderer core, calling the renderer
// materials' render and frame operations in the renderer's order and rendering tiles on the thread manager.
#pragma once

#include <kelocore.h>

#include <map>
#include <memory>
#include <vector>

#include "host/host_types.h"
#include "host/node.h"
#include "host/point3.h"

class Texmap;

namespace KUtils {

struct RenderCamera {
  Point3 position{0.0f, -5.0f, 0.0f};
  Point3 target{0.0f, 0.0f, 0.0f};
  Point3 up{0.0f, 0.0f, 1.0f};
  float fov = 0.785398f;  // horizontal, radians
};

struct RenderScene {
  std::vector<INode*> nodes;  // not owned
  std::vector<std::shared_ptr<LightInstance>> lights;  // the renderer's own lights
  // Nodes of host lights (not owned): each light object makes its descriptor for the render, and the renderer
  // lights the scene through the descriptor's renderer light interface.
  std::vector<INode*> lightNodes;
  RenderCamera camera;
  INode* cameraNode = nullptr;  // the camera's host node, when the view is a camera's (not owned)
  Color environment;
  Texmap* environmentMap = nullptr;  // the host's environment texture (not owned); when set, instead of the constant
  RenderSettings settings;
  // Render channels the materials are told of and the image keeps, by id.
  std::vector<int> channels;
};

struct RenderOptions {
  int width = 64, height = 48;
  int threads = 0;  // 0: one per processor
  TimeValue time = 0;
  // The mapper the render starts with (null: the default one); the host's exposure control may replace it.
  KeloColorMapper* colorMapper = nullptr;
  bool cameraPackets = false;  // camera rays made 64 at a time by the camera's batch
};

struct RenderedImage {
  int width = 0, height = 0;
  std::vector<AColor> pixels;                // row by row from the top, after the colour mapper
  std::map<int, std::vector<Color>> channels;
  long long cameraRays = 0;
  // Camera samples counted as black for a value that is not a finite number: in a scene of finite values, a fault of
  // its shading that the picture no longer shows.
  long long nonFiniteSamples = 0;
  int aborted = 0;

  const AColor& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

class RenderDriver {
 public:
  RenderDriver();
  ~RenderDriver();

  // The core the render runs on: its log and progress stay readable after the render.
  KeloCore& core() { return *core_; }
  RenderedImage render(const RenderScene& scene, const RenderOptions& options);

 private:
  std::unique_ptr<KeloCore> core_;
};

}  // namespace KUtils
