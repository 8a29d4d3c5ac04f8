// The renderer: the core object with the scene and the renderer's services, and the render in progress.
#pragma once

#include <memory>
#include <vector>

#include "camera.h"
#include "color_mapper.h"
#include "environment.h"
#include "frame_data.h"
#include "frame_interfaces.h"
#include "irradiance_map_registry.h"
#include "light_instance.h"
#include "log.h"
#include "progress.h"
#include "ray_server.h"
#include "test_lights.h"
#include "thread_manager.h"

class INode;

namespace KUtils {

class KeloContext;

struct RenderSettings {
  int maxReflectionDepth = 5;
  int reflectionsOn = 1;
  int glossyCaustics = 0;
  int motionBlur = 0;          // photons and rays take a time within the frame
  int lightWeighting = 1;      // weigh light samples against BRDF samples
  int maxDiffuseDepth = 1;     // diffuse bounces traced for indirect light
  int diffuseSamples = 8;      // rays per diffuse illumination query
  int samplesPerPixel = 1;
  int tileSize = 8;            // small, so that no thread is left with a costly tile while the others wait
  int prepassRequested = 0;    // set by a material that fills irradiance maps before the image
  int forceSimpleShading = 0;  // materials shade every point the cheap way
};

// The scene and the renderer's services, shared by every render thread.
class KeloCore {
 public:
  KeloCore();
  ~KeloCore();
  KeloCore(const KeloCore&) = delete;
  KeloCore& operator=(const KeloCore&) = delete;

  RayServer& getRayServer() { return rayServer_; }
  const RayServer& getRayServer() const { return rayServer_; }
  // Null while the log is switched off (a renderer may run without one).
  KeloLog* getLog() { return logAvailable_ ? &log_ : nullptr; }
  // Also the log of the progress object's lines.
  void setLogAvailable(bool on);
  KeloProgress* getProgress() { return &progress_; }
  RenderSettings& settings() { return settings_; }
  const RenderSettings& settings() const { return settings_; }
  Environment& environment() { return environment_; }
  const Environment& environment() const { return environment_; }
  ThreadManager* getThreadManager() { return &threadManager_; }

  // The scene's lights for the light loop.
  void addLight(std::shared_ptr<LightInstance> light) { lights_.push_back(std::move(light)); }
  const std::vector<std::shared_ptr<LightInstance>>& lights() const { return lights_; }
  void clearLights() { lights_.clear(); }

  // The camera of the render (not owned) and the frame it renders.
  void setCamera(KeloCamera* camera) { camera_ = camera; }
  FrameData& frameData() { return frame_; }
  const FrameData& frameData() const { return frame_; }
  const SpaceTransform& getCameraToWorld() const { return frame_.cameraToWorld(); }
  const SpaceTransform& getWorldToCamera() const { return frame_.worldToCamera(); }
  // A replacement colour mapper (not owned); null restores the default one.
  void setColorMapper(KeloColorMapper* mapper) { mapper_ = mapper; }
  KeloColorMapper* getColorMapper() { return mapper_ ? mapper_ : &defaultMapper_; }

  // The colour multipliers of the current frame; they outlive the render, as the renderer does.
  ColorMultipliers& colorMultipliers() { return multipliers_; }

  // Traces the context's ray (origin, direction, distance range and skipped primitive as they stand) into the hit
  // record without shading the hit; 1 on a hit.
  int trace(const KeloContext& rc, RayRecord& hit) const;

  // Irradiance maps: an owner registered for the render answers a handle, the handle its map.
  int registerIrradianceMapOwner(IrradianceMapOwner* owner) { return irradianceMaps_.registerOwner(owner); }
  IrradianceMap* getIrradianceMap(const KeloContext&, int handle) const { return irradianceMaps_.map(handle); }
  IrradianceMapRegistry& irradianceMaps() { return irradianceMaps_; }

 private:
  RayServer rayServer_;
  KeloLog log_;
  bool logAvailable_ = true;
  KeloProgress progress_;
  RenderSettings settings_;
  Environment environment_;
  std::vector<std::shared_ptr<LightInstance>> lights_;
  KeloCamera* camera_ = nullptr;
  FrameData frame_;
  KeloColorMapper defaultMapper_;
  KeloColorMapper* mapper_ = nullptr;
  ColorMultipliers multipliers_;
  ThreadManager threadManager_;
  IrradianceMapRegistry irradianceMaps_;
};

// The render in progress, as materials and lights see it from their render and frame calls and their contexts.
class KeloRenderer {
 public:
  KeloRenderer(KeloCore& core, int numThreads) : core_(core), numThreads_(numThreads), interfaces_(core) {}

  int getNumThreads() const { return numThreads_; }
  FrameData& frameData() { return core_.frameData(); }
  const FrameData& frameData() const { return core_.frameData(); }
  KeloCore* getCore() const { return &core_; }
  KeloLog* getLog() const { return core_.getLog(); }
  KeloProgress* getProgress() const { return core_.getProgress(); }
  ThreadManager* getThreadManager() const { return core_.getThreadManager(); }
  const RenderSettings& settings() const { return core_.settings(); }
  // The sampling settings' answer whether a context's light samples are weighed against BRDF samples.
  int useLightWeighting(const KeloContext& rc) const;

  // Interfaces by integer id, the frame's colour multipliers among them.
  InterfaceSource* getInterfaceSource() { return &interfaces_; }
  ColorMultipliers& colorMultipliers() const { return core_.colorMultipliers(); }
  // The mapper the image is written through; a render settings object may replace it before the render.
  KeloColorMapper* getColorMapper() const { return core_.getColorMapper(); }
  void setColorMapper(KeloColorMapper* mapper) { core_.setColorMapper(mapper); }
  // The host node of the render camera, null when the view is not a camera's.
  INode* getCameraNode() const { return cameraNode_; }
  void setCameraNode(INode* node) { cameraNode_ = node; }

 private:
  KeloCore& core_;
  int numThreads_;
  FrameInterfaces interfaces_;
  INode* cameraNode_ = nullptr;
};

}  // namespace KUtils
