// The render driver.
#include "kelorender/render_driver.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "host/core_interface.h"
#include "host/camera_object.h"
#include "host/mesh.h"
#include "host/mtl.h"
#include "host/tone_operator.h"
#include "host/light.h"
#include "kelorender/kelo_shade_context.h"
#include "kelorender/render_light.h"
#include "kelorender/node_shading.h"
#include "kelorender/render_object.h"
#include "kelorender/render_global_context.h"
#include "kelorender/render_mtl.h"
#include "kelorender/render_settings.h"
#include "finite_pixels.h"

namespace KUtils {

namespace {

constexpr ULONG renderMtlInterfaceId = 0x13072005;
constexpr ULONG rendererCameraInterfaceId = 0x2072003;

Vector toVector(const Point3& p) { return Vector(p.x, p.y, p.z); }

// Shades the hits of one node through its host material's Shade, with the renderer's host shading context.
class NodeShader : public SurfaceShader {
 public:
  NodeShader(INode* node, TimeValue time) : node_(node), time_(time) {}

  // The node's triangles in the ray server: the first one's primitive id and each one's face material id.
  void setTriangles(int first, std::vector<MtlID> materialIds) {
    firstTriangle_ = first;
    materialIds_ = std::move(materialIds);
  }

  void shade(KeloContext& rc) override { shadeWithNodeMaterial(rc, node_, time_, materialId(rc)); }
  Color shadowTransparency(KeloContext& rc) override {
    return nodeShadowTransparency(rc, node_, time_, materialId(rc));
  }
  void bindShadeContext(KeloContext& rc) override { bindNodeShadeContext(rc, node_, time_, materialId(rc)); }

 private:
  // The material id of the face hit; 0 for a hit on anything but one of the node's triangles.
  int materialId(const KeloContext& rc) const {
    const int triangle = rc.primitiveId - firstTriangle_;
    if (rc.primitive || triangle < 0 || triangle >= int(materialIds_.size()))
      return 0;
    return materialIds_[size_t(triangle)];
  }

  INode* node_;
  TimeValue time_;
  int firstTriangle_ = 0;
  std::vector<MtlID> materialIds_;
};

// The node a hit lies on, found without a cast: the lights ask for it at every hit. The driver's meshes lie one
// after the other in the ray server, each a run of triangles; the node of a triangle hit is the one whose run holds
// it. An analytic hit's shade data carries the render id of the render instance that registered its primitive: the
// driver numbers the render instances it makes in order and keeps their nodes here under those ids.
class HitNodes {
 public:
  // The node whose mesh's triangles are the server's from `first` to before `end`, after those of the meshes added
  // before.
  void addMesh(INode* node, int first, int end) { meshes_.push_back({first, end, node}); }
  // The node of the render instance made under the next render id.
  void addRenderInstance(INode* node) { renderInstanceNodes_.push_back(node); }
  // Null for a hit on no node of the scene.
  INode* of(const KeloContext& rc) const;

 private:
  struct MeshTriangles {
    int first, end;
    INode* node;
  };
  INode* ofTriangle(int triangle) const;

  std::vector<MeshTriangles> meshes_;  // in the order of their triangles
  std::vector<INode*> renderInstanceNodes_;
};

// A host light node's descriptor for one render, lighting through its renderer light interface and its node's
// exclusion list. The descriptor is deleted with it. The list is looked at once, when the render starts: a light
// that it lets light every surface asks nothing at the hits.
class DescriptorLight : public LightInstance {
 public:
  DescriptorLight(ObjLightDesc* desc, KRenderLight* light, const HitNodes& hitNodes)
      : desc_(desc), light_(light), hitNodes_(hitNodes), list_(desc->GetExclList()),
        lightsEverySurface_(!list_ || !list_->TestFlag(NT_AFFECT_ILLUM) ||
                            (!list_->TestFlag(NT_INCLUDE) && list_->Count() == 0)) {}
  ~DescriptorLight() override { desc_->DeleteThis(); }
  DescriptorLight(const DescriptorLight&) = delete;
  DescriptorLight& operator=(const DescriptorLight&) = delete;

  Color directLight(const KeloContext& rc, BRDFSampler& brdf) override { return light_->getDirectLight(rc, brdf); }
  LightSampler* newLightSampler(const KeloContext& rc) override { return light_->newLightSampler(rc); }
  void releaseLightSampler(const KeloContext& rc, LightSampler* sampler) override {
    light_->deleteLightSampler(rc, sampler);
  }
  int lightsSurface(const KeloContext& rc) const override;

 private:
  ObjLightDesc* desc_;
  KRenderLight* light_;
  const HitNodes& hitNodes_;
  const ExclList* list_;
  bool lightsEverySurface_;
};

// A node as the shading of its hits sees it: it converts world space to the node's object space.
class NodeInstance : public InterfaceSource, public ObjectShadeInstance {
 public:
  NodeInstance(INode& node, TimeValue time)
      : objectToWorld_(node.GetObjTMAfterWSM(time)), worldToObject_(Inverse(objectToWorld_)) {}

  void* getInterface(int id) override {
    return id == ObjectShadeInstance::interfaceId ? static_cast<ObjectShadeInstance*>(this) : nullptr;
  }
  Vector pointToObject(const KeloContext&, const Vector& p) const override {
    return toVector(worldToObject_.PointTransform(Point3(p.x, p.y, p.z)));
  }
  Vector vectorToObject(const KeloContext&, const Vector& v) const override {
    return toVector(worldToObject_.VectorTransform(Point3(v.x, v.y, v.z)));
  }
  Vector pointToWorld(const KeloContext&, const Vector& p) const override {
    return toVector(objectToWorld_.PointTransform(Point3(p.x, p.y, p.z)));
  }
  Vector vectorToWorld(const KeloContext&, const Vector& v) const override {
    return toVector(objectToWorld_.VectorTransform(Point3(v.x, v.y, v.z)));
  }

 private:
  Matrix3 objectToWorld_;
  Matrix3 worldToObject_;
};

INode* HitNodes::of(const KeloContext& rc) const {
  if (!rc.primitive)
    return ofTriangle(rc.primitiveId);
  const KeloShadeData* data = rc.primitive->getShadeData();
  const auto* ids =
      data ? static_cast<const DefaultKeloShadeData*>(data->findInterface(DefaultKeloShadeData::interfaceId)) : nullptr;
  if (!ids)
    return nullptr;
  const int id = ids->getRenderId();
  return id >= 0 && id < int(renderInstanceNodes_.size()) ? renderInstanceNodes_[size_t(id)] : nullptr;
}

INode* HitNodes::ofTriangle(int triangle) const {
  // The last mesh starting at or before the triangle: a mesh without triangles shares its start with the next one.
  const auto after = std::upper_bound(meshes_.begin(), meshes_.end(), triangle,
                                      [](int t, const MeshTriangles& mesh) { return t < mesh.first; });
  return after != meshes_.begin() && triangle < std::prev(after)->end ? std::prev(after)->node : nullptr;
}

int DescriptorLight::lightsSurface(const KeloContext& rc) const {
  return lightsEverySurface_ || list_->Lights(hitNodes_.of(rc)) ? 1 : 0;
}

// A node's render mesh in world space, with one normal per face corner: the average of the normals of the faces
// around the vertex that bend less than about 45 degrees from this face (sharp edges stay sharp); and the texture
// coordinates of every map channel the mesh has, per corner; the material id of each triangle goes to materialIds.
TriangleMesh worldMesh(INode& node, TimeValue time, SurfaceShader* shader, InterfaceSource* instance,
                       std::vector<MtlID>& materialIds) {
  TriangleMesh out;
  out.shader = shader;
  out.instance = instance;
  out.uvws.resize(2);
  Object* object = node.EvalWorldState(time).obj;
  if (!object || object->SuperClassID() != GEOMOBJECT_CLASS_ID)
    return out;
  BOOL needDelete = FALSE;
  View view;
  Mesh* mesh = static_cast<GeomObject*>(object)->GetRenderMesh(time, &node, view, needDelete);
  if (!mesh)
    return out;
  for (int channel = 0; channel < Mesh::kMaxMapChannels; ++channel)
    if (mesh->mapSupport(channel) && out.uvws.size() <= size_t(channel)) out.uvws.resize(size_t(channel) + 1);
  const Matrix3 tm = node.GetObjTMAfterWSM(time);
  const int vertexCount = mesh->getNumVerts();
  std::vector<Vector> world(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i)
    world[size_t(i)] = toVector(tm.PointTransform(mesh->getVert(i)));
  // A face with a corner outside the mesh or at a point that is not finite is not traced; the server's triangle
  // indices, which index materialIds, count only the faces traced.
  const auto usable = [&world, vertexCount](const Face& face) {
    for (DWORD v : face.v)
      if (v >= DWORD(vertexCount) || !std::isfinite(world[v].x) || !std::isfinite(world[v].y) ||
          !std::isfinite(world[v].z))
        return false;
    return true;
  };
  std::vector<Vector> faceNormals(size_t(mesh->getNumFaces()));
  std::vector<std::vector<int>> facesOfVertex(static_cast<size_t>(vertexCount));
  for (int f = 0; f < mesh->getNumFaces(); ++f) {
    const Face& face = mesh->faces[size_t(f)];
    if (!usable(face))
      continue;
    faceNormals[size_t(f)] =
        normalize(cross(world[face.v[1]] - world[face.v[0]], world[face.v[2]] - world[face.v[0]]));
    for (DWORD v : face.v)
      facesOfVertex[v].push_back(f);
  }
  for (int f = 0; f < mesh->getNumFaces(); ++f) {
    const Face& face = mesh->faces[size_t(f)];
    if (!usable(face)) {
      // Handed on without corners: the ray server skips it and says so.
      out.faces.insert(out.faces.end(), {-1, -1, -1});
      continue;
    }
    for (DWORD v : face.v) {
      Vector n;
      for (int g : facesOfVertex[v])
        if (dot(faceNormals[size_t(g)], faceNormals[size_t(f)]) > 0.7f)
          n += faceNormals[size_t(g)];
      out.faces.push_back(int(out.vertices.size()));
      out.vertices.push_back(world[v]);
      out.normals.push_back(normalize(n));
    }
    for (int channel = 0; channel < int(out.uvws.size()); ++channel)
      if (mesh->mapSupport(channel))
        for (int corner = 0; corner < 3; ++corner)
          out.uvws[size_t(channel)].push_back(toVector(mesh->faceCornerTVert(f, corner, channel)));
    materialIds.push_back(face.getMatID());
  }
  if (needDelete)
    delete mesh;
  return out;
}

// A node's render instance, made by its object's render object and given back to it when the render ends.
struct NodeRenderInstance {
  KRenderObject* object;
  KRenderInstance* instance;

  NodeRenderInstance(KRenderObject* o, KRenderInstance* i) : object(o), instance(i) {}
  NodeRenderInstance(const NodeRenderInstance&) = delete;
  NodeRenderInstance& operator=(const NodeRenderInstance&) = delete;
  ~NodeRenderInstance() { object->deleteRenderInstance(instance); }
};

// The render object of the node's object, bound to the node; null for an object without one (it is meshed).
KRenderObject* renderObjectOf(INode& node, TimeValue time, KeloCore& core) {
  ObjectState state = node.EvalWorldState(time);
  if (!state.obj)
    return nullptr;
  auto* object = static_cast<KRenderObject*>(state.obj->GetInterface(KRenderObject::interfaceId));
  return object && object->init(state, &node, &core) ? object : nullptr;
}

// The values of the render channels, one image per channel, written by one pixel at a time per thread.
class ChannelImages : public RenderChannelWriter {
 public:
  ChannelImages(std::map<int, std::vector<Color>>& images, size_t pixel) : images_(images), pixel_(pixel) {}
  void setPixel(size_t pixel) { pixel_ = pixel; }
  int isWanted(int id) const override { return images_.count(id) ? 1 : 0; }
  void write(int id, const Color& value) override {
    const auto found = images_.find(id);
    if (found != images_.end())
      found->second[pixel_] = value;
  }

 private:
  std::map<int, std::vector<Color>>& images_;
  size_t pixel_;
};

// The host's exposure control as the renderer uses it: brought up to date and asked to adjust the render before
// it starts, told when it is over. The colour mapper it may install is the render's only: the renderer's own is
// back in place when the render ends, so a control deleted after the render is never called.
class ExposureSettings {
 public:
  ExposureSettings(KeloRenderer& renderer, ToneOperator* control, KeloColorMapper* startMapper, TimeValue time)
      : renderer_(renderer), control_(control) {
    renderer.setColorMapper(startMapper);
    if (!control_)
      return;
    Interval valid = FOREVER;
    control_->Update(time, valid);
    settings_ = static_cast<KRenderSettings*>(control_->GetInterface(KRenderSettings::interfaceId));
    if (settings_)
      settings_->applySettings(&renderer);
  }
  ~ExposureSettings() {
    if (settings_)
      settings_->releaseSettings(&renderer_);
    renderer_.setColorMapper(nullptr);
  }
  ExposureSettings(const ExposureSettings&) = delete;
  ExposureSettings& operator=(const ExposureSettings&) = delete;

  // The host's current exposure control, null when there is none.
  static ToneOperator* current() {
    auto* manager = static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
    return manager ? manager->GetToneOperator() : nullptr;
  }

 private:
  KeloRenderer& renderer_;
  ToneOperator* control_;
  KRenderSettings* settings_ = nullptr;
};

// Where the render looks from: the camera node's frame and field of view when the scene is seen through a camera
// object, else the scene's view; and the camera object's own renderer camera when it has one.
struct RenderView {
  SpaceTransform frame;
  float fov = 0.0f;
  KeloCamera* camera = nullptr;
};

RenderView renderView(const RenderScene& scene, TimeValue time) {
  const RenderCamera& cam = scene.camera;
  RenderView view;
  view.frame = lookAtFrame(TracePoint(toVector(cam.position)), TracePoint(toVector(cam.target)), toVector(cam.up));
  view.fov = cam.fov;
  Object* object = scene.cameraNode ? scene.cameraNode->EvalWorldState(time).obj : nullptr;
  if (!object || object->SuperClassID() != CAMERA_CLASS_ID)
    return view;
  auto* cameraObject = static_cast<CameraObject*>(object);
  // A camera looks along its node's -Z axis, its image's up along Y; the node's scale does not reach the view.
  const Matrix3 tm = scene.cameraNode->GetObjTMAfterWSM(time);
  const Point3 position = tm.GetRow(3);
  view.frame = SpaceTransform(normalize(toVector(tm.GetRow(0))), normalize(toVector(tm.GetRow(1))),
                              normalize(toVector(tm.GetRow(2))), TracePoint(position.x, position.y, position.z));
  CameraState state;
  Interval valid = FOREVER;
  if (cameraObject->EvalCameraState(time, valid, &state) == REF_SUCCEED)
    view.fov = state.fov;
  view.camera = static_cast<KeloCamera*>(cameraObject->GetInterface(rendererCameraInterfaceId));
  return view;
}

// One camera sample of a tile: its pixel, its number within the pixel and its image point.
struct CameraSample {
  int x, y, sample;
  double imageX, imageY;
};

// Renders the image tile by tile; each render thread claims the next tile until none is left or the user aborts.
// The camera makes every camera ray, one at a time or, in packet mode, 64 at a time. A prepass renders an image of
// its own size, each of its pixels imageScale pixels of the camera's image.
class TileRenderer : public MultiThreaded {
 public:
  TileRenderer(KeloRenderer& renderer, const KeloCamera& camera, RenderedImage& image, int threads, bool packets,
               int passMode = PASS_FINAL, double imageScale = 1.0)
      : renderer_(renderer), camera_(camera), image_(image), packets_(packets), passMode_(passMode),
        imageScale_(imageScale) {
    const int tile = std::max(1, renderer.settings().tileSize);
    tilesX_ = (image.width + tile - 1) / tile;
    tilesY_ = (image.height + tile - 1) / tile;
    for (int t = 0; t < threads; ++t) {
      threads_.push_back(std::make_unique<ThreadState>(image.channels));
    }
  }

  int tileCount() const { return tilesX_ * tilesY_; }

  int threadLoop(ThreadData* data, int* jobCount, int threadIndex, int) override {
    if (threadIndex < 0 || threadIndex >= int(threads_.size()))
      return data ? data->status : 0;
    KeloProgress& progress = *renderer_.getProgress();
    for (;;) {
      if (progress.checkAbort())
        break;
      const int tile = nextTile_.fetch_add(1);
      if (tile >= tileCount())
        break;
      if (jobCount)
        ++*jobCount;
      renderTile(tile, threadIndex);
      progress.setCurrent(++tilesDone_);
    }
    return data ? data->status : 0;
  }

  long long cameraRays() const { return cameraRays_.load(); }
  // Camera samples that counted as black for a value that is not finite.
  long long nonFiniteSamples() const { return nonFiniteSamples_.load(); }

 private:
  // What one render thread writes for every camera ray, apart from the other threads': processors fetch the lines
  // around each one a thread touches, so another thread's data less than 256 bytes away would still make the two
  // wait on each other.
  struct alignas(256) ThreadState {
    explicit ThreadState(std::map<int, std::vector<Color>>& channels) : writer(channels, 0) {}
    KeloContext root;
    ChannelImages writer;
    CameraRayPacket packet;
  };

  void renderTile(int tile, int threadIndex) {
    const int size = std::max(1, renderer_.settings().tileSize);
    const int x0 = (tile % tilesX_) * size, y0 = (tile / tilesX_) * size;
    const int x1 = std::min(x0 + size, image_.width), y1 = std::min(y0 + size, image_.height);
    const int samples = std::max(1, renderer_.settings().samplesPerPixel);
    ThreadState& thread = *threads_[size_t(threadIndex)];
    KeloContext& rc = thread.root;
    // One sample at the pixel centre, the others spread over the pixel by the sample sequence.
    std::vector<CameraSample> points;
    points.reserve(size_t(x1 - x0) * size_t(y1 - y0) * size_t(samples));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int s = 0; s < samples; ++s) {
          rc.sampleSeed = pixelSampleSeed(x, y, s);
          const double jx = samples == 1 ? 0.5 : getDMCParam(rc, 100);
          const double jy = samples == 1 ? 0.5 : getDMCParam(rc, 101);
          points.push_back(CameraSample{x, y, s, (x + jx) * imageScale_, (y + jy) * imageScale_});
        }
    std::vector<PixelSamples> pixels(points.size() / size_t(samples));
    const auto slot = [&](const CameraSample& p) { return size_t(p.y - y0) * size_t(x1 - x0) + size_t(p.x - x0); };
    long long rays = 0, nonFinite = 0;
    const auto trace = [&](const CameraSample& p, const CameraRay& ray, float start, float end,
                           const RayDerivatives& derivs, const Color& weight) {
      ChannelImages& writer = thread.writer;
      writer.setPixel(size_t(p.y) * size_t(image_.width) + size_t(p.x));
      rc.sampleSeed = pixelSampleSeed(p.x, p.y, p.sample);
      startCameraRay(rc, ray, start, end, derivs, p, threadIndex, &writer);
      rc.traceRay();
      ++rays;
      if (!pixels[slot(p)].add(rc.resultColor, weight, rc.resultAlpha))
        ++nonFinite;
    };
    const double time = renderer_.frameData().time;
    if (packets_) {
      CameraRayPacket& packet = thread.packet;
      double xs[CameraRayPacket::maxLanes], ys[CameraRayPacket::maxLanes];
      int indices[CameraRayPacket::maxLanes], passes[CameraRayPacket::maxLanes] = {};
      for (size_t first = 0; first < points.size(); first += CameraRayPacket::maxLanes) {
        packet.count = int(std::min(points.size() - first, size_t(CameraRayPacket::maxLanes)));
        for (int lane = 0; lane < packet.count; ++lane) {
          const CameraSample& p = points[first + size_t(lane)];
          xs[lane] = p.imageX;
          ys[lane] = p.imageY;
          indices[lane] = p.sample;
          packet.time[lane] = float(time);
        }
        camera_.getScreenRays(packet, xs, ys, indices, passes);
        for (int lane = 0; lane < packet.count; ++lane)
          if (packet.start[lane] < packet.end[lane])
            trace(points[first + size_t(lane)], packet.cameraRay(lane), packet.start[lane], packet.end[lane],
                  packet.derivatives(lane), packet.weight(lane));
      }
    } else {
      for (const CameraSample& p : points) {
        CameraRay ray;
        RayDerivatives derivs;
        float start = 0.0f, end = cameraRayEnd;
        Color weight(1.0f, 1.0f, 1.0f);
        if (camera_.getScreenRay(p.imageX, p.imageY, time, p.sample, 0, ray, start, end, derivs, weight))
          trace(p, ray, start, end, derivs, weight);
      }
    }
    const Color filter = camera_.getLensFilter();
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const size_t i = size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0);
        image_.pixels[size_t(y) * size_t(image_.width) + size_t(x)] = pixels[i].pixel(samples, filter);
      }
    cameraRays_ += rays;
    nonFiniteSamples_ += nonFinite;
  }

  void startCameraRay(KeloContext& rc, const CameraRay& ray, float start, float end, const RayDerivatives& derivs,
                      const CameraSample& p, int threadIndex, RenderChannelWriter* writer) {
    rc.threadIndex = threadIndex;
    rc.renderer = &renderer_;
    rc.parent = nullptr;
    rc.flags = RC_CAMERA;
    rc.passMode = passMode_;
    rc.rayKind = RAY_CAMERA;
    rc.reflectionDepth = rc.diffuseDepth = 0;
    rc.rayOrigin = ray.origin;
    rc.rayDir = rc.rayDirCopy = ray.dir;
    rc.rayMin = start;
    rc.rayMax = end;
    rc.rayWeight = rc.weight = rc.sampleColor = Color(1.0f);
    rc.sampleDensity = 1.0f;
    // Nothing of the thread's previous pixel may reach this one: the image must not depend on which thread
    // rendered which pixels before.
    std::fill(std::begin(rc.diffuseRayState), std::end(rc.diffuseRayState), 0);
    rc.extension = nullptr;
    rc.originNormal = Vector();
    rc.skipPrimitiveId = -1;
    rc.hasRayDerivs = 1;
    rc.dOdx = derivs.dPdx;
    rc.dOdy = derivs.dPdy;
    rc.dDdx = derivs.dDdx;
    rc.dDdy = derivs.dDdy;
    rc.pixelX = p.x;
    rc.pixelY = p.y;
    rc.sampleIndex = p.sample;
    rc.channelWriter = writer;
    rc.environmentOverride = nullptr;
    rc.environmentPriority = 0;
  }

  KeloRenderer& renderer_;
  const KeloCamera& camera_;
  RenderedImage& image_;
  bool packets_;
  int passMode_;
  double imageScale_;
  int tilesX_ = 0, tilesY_ = 0;
  std::vector<std::unique_ptr<ThreadState>> threads_;
  std::atomic<int> nextTile_{0};
  std::atomic<long long> tilesDone_{0};
  std::atomic<long long> cameraRays_{0};
  std::atomic<long long> nonFiniteSamples_{0};
};

// The prepass that fills the irradiance maps the materials registered: one level per rate the maps want, from the
// coarsest, each an image 2^rate times the size of the final one, rendered in prepass mode and thrown away.
void renderPrepass(KeloRenderer& renderer, const KeloCamera& camera, const RenderedImage& image, int threads) {
  IrradianceMapRegistry& maps = renderer.getCore()->irradianceMaps();
  maps.beginPrepass();
  int minRate = 0, maxRate = 0;
  if (maps.prepassRates(minRate, maxRate))
    for (int rate = minRate, level = 0; rate <= maxRate && !renderer.getProgress()->isAborted(); ++rate, ++level) {
      maps.beginPrepassLevel(level);
      const double scale = std::ldexp(1.0, rate);
      RenderedImage levelImage;
      levelImage.width = std::max(1, int(std::lround(image.width * scale)));
      levelImage.height = std::max(1, int(std::lround(image.height * scale)));
      levelImage.pixels.assign(size_t(levelImage.width) * size_t(levelImage.height), AColor());
      TileRenderer tiles(renderer, camera, levelImage, threads, false, PASS_PREPASS, 1.0 / scale);
      renderer.getProgress()->setTotal(tiles.tileCount());
      renderer.getThreadManager()->runMultiThreaded(threads, &tiles, 0, 0);
    }
  maps.endPrepass();
}

}  // namespace

RenderDriver::RenderDriver() : core_(std::make_unique<KeloCore>()) {}
RenderDriver::~RenderDriver() = default;

RenderedImage RenderDriver::render(const RenderScene& scene, const RenderOptions& options) {
  KeloCore& core = *core_;
  core.getRayServer().clear();
  core.clearLights();
  core.settings() = scene.settings;
  core.environment().setConstant(scene.environment);
  if (Texmap* map = scene.environmentMap) {
    Interval valid = FOREVER;
    map->Update(options.time, valid);
    const TimeValue time = options.time;
    // Rays that leave the scene shade the texture with the renderer's shading context of the ray.
    core.environment().setTexture([map, time](KeloContext& ray) {
      KeloShadeContext sc(ray, nullptr, time);
      const ::AColor c = map->EvalColor(sc);
      ray.shadeContext = nullptr;
      return Color(c.r, c.g, c.b);
    });
  }
  for (const auto& light : scene.lights)
    core.addLight(light);
  core.getProgress()->reset();

  RenderedImage image;
  image.width = std::max(0, options.width);
  image.height = std::max(0, options.height);
  image.pixels.assign(size_t(image.width) * size_t(image.height), AColor());
  for (int id : scene.channels)
    image.channels[id].assign(image.pixels.size(), Color());

  ThreadManager& threadManager = *core.getThreadManager();
  const int processors = threadManager.numProcessors();
  const int threads = std::clamp(options.threads > 0 ? options.threads : processors, 1, processors);
  KeloRenderer renderer(core, threads);
  FrameData& frame = renderer.frameData();
  frame.time = options.time;
  frame.width = image.width;
  frame.height = image.height;
  const RenderView view = renderView(scene, options.time);
  frame.setCamera(view.frame);
  DefaultCamera defaultCamera(frame.cameraToWorld(), view.fov, image.width, image.height);
  KeloCamera& camera = view.camera ? *view.camera : defaultCamera;
  core.setCamera(&camera);
  renderer.setCameraNode(scene.cameraNode);
  camera.renderBegin(&renderer);

  // The materials of the scene and their renderer parts, each once, in the order of their first node.
  std::vector<Mtl*> hostMaterials;
  std::vector<KRenderMtl*> materials;
  for (INode* node : scene.nodes)
    if (Mtl* mtl = node ? node->GetMtl() : nullptr)
      if (std::find(hostMaterials.begin(), hostMaterials.end(), mtl) == hostMaterials.end()) {
        hostMaterials.push_back(mtl);
        if (auto* renderMtl = static_cast<KRenderMtl*>(mtl->GetInterface(renderMtlInterfaceId)))
          materials.push_back(renderMtl);
      }

  KRenderGlobalContext globalContext(renderer);
  globalContext.pToneOp = ExposureSettings::current();
  CurrentRenderGlobalContext currentContext(globalContext);
  ExposureSettings exposure(renderer, globalContext.pToneOp, options.colorMapper, options.time);
  // The lights ask it for the nodes of the hits; the lights go before it, at the end of the render.
  HitNodes hitNodes;
  // Every host light makes its descriptor for the render and brings it up to date for the frame.
  for (INode* node : scene.lightNodes) {
    Object* object = node ? node->EvalWorldState(options.time).obj : nullptr;
    if (!object || object->SuperClassID() != LIGHT_CLASS_ID)
      continue;
    ObjLightDesc* desc = static_cast<LightObject*>(object)->CreateLightDesc(&globalContext, node);
    if (!desc)
      continue;
    desc->Update(options.time, RendContext(), &globalContext, TRUE, TRUE);
    BaseInterface* light = desc->GetInterface(Interface_ID(KRenderLight::idA, KRenderLight::idB));
    // A light switched off for the frame lights nothing: the loop never asks it, neither for its direct light nor
    // for a sampler at the bounces.
    if (light && desc->ls.on)
      core.addLight(std::make_shared<DescriptorLight>(desc, static_cast<KRenderLight*>(light), hitNodes));
    else
      desc->DeleteThis();  // a host light the renderer cannot ask, or one that is off
  }
  KeloColorMapper& mapper = *renderer.getColorMapper();
  mapper.renderBegin(&renderer);

  // The host brings every material up to date for the render's time before the renderer starts.
  for (Mtl* mtl : hostMaterials) {
    Interval valid = FOREVER;
    mtl->Update(options.time, valid);
  }
  for (KRenderMtl* m : materials) {
    m->renderBegin(options.time, &renderer);
    for (int id : scene.channels)
      m->addRenderChannelId(id);
  }
  std::vector<std::unique_ptr<NodeShader>> shaders;
  std::vector<std::unique_ptr<NodeInstance>> instances;
  std::vector<std::unique_ptr<NodeRenderInstance>> renderInstances;
  for (INode* node : scene.nodes) {
    if (!node)
      continue;
    if (KRenderObject* object = renderObjectOf(*node, options.time, core)) {
      if (KRenderInstance* instance = object->newRenderInstance(node, &core, int(renderInstances.size()))) {
        renderInstances.push_back(std::make_unique<NodeRenderInstance>(object, instance));
        hitNodes.addRenderInstance(node);
        instance->renderBegin(options.time, &core);
      }
      continue;
    }
    shaders.push_back(std::make_unique<NodeShader>(node, options.time));
    instances.push_back(std::make_unique<NodeInstance>(*node, options.time));
    std::vector<MtlID> materialIds;
    const int firstTriangle = core.getRayServer().triangleCount();
    core.getRayServer().addMesh(
        worldMesh(*node, options.time, shaders.back().get(), instances.back().get(), materialIds));
    hitNodes.addMesh(node, firstTriangle, core.getRayServer().triangleCount());
    shaders.back()->setTriangles(firstTriangle, std::move(materialIds));
  }
  for (const auto& r : renderInstances) {
    r->instance->frameBegin(options.time, &core);
    r->instance->compileGeometry(&core);
  }
  core.getRayServer().build();
  // The multipliers start every frame at 1: whoever scales them in place must not compound frame on frame.
  renderer.colorMultipliers() = ColorMultipliers();
  mapper.frameBegin(&renderer);
  camera.frameBegin(&renderer);
  for (KRenderMtl* m : materials)
    m->frameBegin(options.time, &renderer);

  if (core.settings().prepassRequested && core.irradianceMaps().ownerCount() > 0)
    renderPrepass(renderer, camera, image, threads);
  TileRenderer tiles(renderer, camera, image, threads, options.cameraPackets);
  core.getProgress()->setTotal(tiles.tileCount());
  threadManager.runMultiThreaded(threads, &tiles, 0, 0);
  image.cameraRays = tiles.cameraRays();
  image.nonFiniteSamples = tiles.nonFiniteSamples();
  image.aborted = core.getProgress()->isAborted();
  if (image.nonFiniteSamples > 0)
    core.getLog()->print("Render: %lld of %lld camera samples counted as black for a value that is not a finite number",
                         image.nonFiniteSamples, image.cameraRays);
  mapper.mapColors(image.pixels.data(), int(image.pixels.size()));
  // The mapper may scale a finite pixel beyond the floats.
  for (AColor& pixel : image.pixels)
    pixel = finitePixel(pixel);

  for (KRenderMtl* m : materials)
    m->frameEnd(&renderer);
  camera.frameEnd(&renderer);
  camera.renderEnd(&renderer);
  mapper.frameEnd(&renderer);
  for (const auto& r : renderInstances)
    r->instance->frameEnd(&core);
  for (KRenderMtl* m : materials)
    m->renderEnd(&renderer);
  for (const auto& r : renderInstances)
    r->instance->renderEnd(&core);
  // The server must not keep primitives of the instances given back.
  core.getRayServer().releasePrimitives();
  renderInstances.clear();
  mapper.renderEnd(&renderer);
  core.irradianceMaps().clear();  // the maps and their owners' registrations end with the render
  core.clearLights();  // the host lights' descriptors end with the render
  core.setCamera(nullptr);
  return image;
}

}  // namespace KUtils
