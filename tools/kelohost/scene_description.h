// The headless host's scene: nodes with sphere, box or plane objects, their transforms and materials, the renderer's test
// lights, the camera and the environment. It is one host object that references the scene's materials, so the host's
// scene file saves and loads it whole (SaveScene with it as the root).
#pragma once

#include <hostsdk.h>
#include <host/scene_file.h>
#include <host/light.h>
#include <host/simple_mesh_object.h>
#include <kelorender/render_driver.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SceneShape {
  // A plane is the infinite plane of the plug-in class "KeloPlane" through the node's XY plane; it has no size.
  enum Kind : std::int32_t { sphere = 0, box = 1, plane = 2 };
  Kind kind = sphere;
  Point3 size{1.0f, 1.0f, 1.0f};  // a sphere's radius in x; a box's three edge lengths
  std::int32_t segments = 32;     // a sphere's segments around
};

struct SceneNode {
  std::string name;
  SceneShape shape;
  Matrix3 transform;
  std::int32_t materialSlot = -1;  // -1: no material
  // The slot of a plug-in object the scene holds for the node (its infinite plane), saved with the scene through
  // its own chunks; -1: an object made from the shape for each render.
  std::int32_t objectSlot = -1;
  // The host's node of this scene node for the description's life (copies share it), so that a parameter can name
  // it before any render, as a bake names its target; each render gives it its object, transform and material.
  std::shared_ptr<INode> host = std::make_shared<INode>();
};

struct SceneLight {
  enum Kind : std::int32_t { point = 0, directional = 1 };
  Kind kind = point;
  Point3 vector;  // a point light's position; the direction a directional light travels
  KUtils::Color color;
};

// A light object of the plug-in libraries (in a reference slot), its node's transform and where its target stands.
struct SceneHostLight {
  std::int32_t slot = -1;
  Matrix3 transform;
  Point3 target;
};

// The scene nodes' host nodes while a render's objects live: they let go of the objects when the render is over.
class RenderedNodes {
 public:
  RenderedNodes() = default;
  RenderedNodes(RenderedNodes&& other) noexcept { nodes_.swap(other.nodes_); }
  RenderedNodes& operator=(RenderedNodes&& other) noexcept {
    nodes_.swap(other.nodes_);
    return *this;
  }
  ~RenderedNodes() {
    for (const auto& node : nodes_)
      node->SetObjectRef(nullptr);
  }
  void add(std::shared_ptr<INode> node) { nodes_.push_back(std::move(node)); }

 private:
  std::vector<std::shared_ptr<INode>> nodes_;
};

// What a render of the scene shows: the picture (every node but the bake node, with the lights, the environment and
// the exposure control), or the bake node alone seen head-on from its front (-y) side, unlit and unexposed, so that
// the image is its baked map.
enum class SceneView { picture, bake };

// The scene's objects and nodes made for the render driver, owned here. The host lights' nodes are in the host's
// scene (children of its root) while they live, so that a sky finds its sun.
struct RenderableScene {
  std::vector<std::unique_ptr<Object, DeleteThisDeleter>> objects;  // made from the nodes' shapes, in node order
  RenderedNodes sceneNodes;
  std::vector<std::unique_ptr<INode>> nodes;
  KUtils::RenderScene scene;
  ToneOperator* exposureControl = nullptr;  // the scene's, held by the description
  int imageWidth = 0, imageHeight = 0;      // the image size the view asks for; 0: the render's own
};

class SceneDescription : public ReferenceTarget {
 public:
  static constexpr ULONG classIdA = 0x6b686f73, classIdB = 0x7363656e;

  // Limits of what a scene file may hold, so that a hostile file cannot make the host build huge meshes.
  static constexpr int maxNodes = 256, maxLights = 64, maxMaterials = 64;
  // The bake view's image width; its height follows the bake node's front side.
  static constexpr int bakeImageWidth = 128;
  static constexpr int minSphereSegments = 4, maxSphereSegments = 1024;
  static constexpr long long maxTriangles = 4 << 20;

  KUtils::RenderCamera camera;
  KUtils::Color environment;
  std::vector<SceneLight> lights;
  std::vector<SceneHostLight> hostLights;
  std::vector<SceneNode> nodes;
  // The node shown in the bake view alone (a box, seen on its -y side), -1 for none.
  std::int32_t bakeNode = -1;

  // The slot of a material (referenced from here on), the existing slot when it is already referenced.
  int addMaterial(Mtl* material) { return addReference(material); }
  // The environment's exposure control, referenced from here on; null: none.
  void setExposureControl(ToneOperator* control) { exposureSlot_ = control ? addReference(control) : -1; }
  // A light of the plug-in libraries, referenced from here on, on a node with the transform, its target at a point.
  void addHostLight(LightObject* light, const Matrix3& transform, const Point3& target) {
    hostLights.push_back(SceneHostLight{addReference(light), transform, target});
  }
  // The environment texture, referenced from here on (in place of the environment colour); null: none.
  void setEnvironmentMap(Texmap* map) { environmentMapSlot_ = map ? addReference(map) : -1; }
  // The slot of a node's object, referenced from here on.
  int addObject(Object* object) { return addReference(object); }
  // The camera object of the scene, referenced from here on: the one a render through a camera of its class looks
  // through (placed at the scene's view); null: none.
  void setCameraObject(CameraObject* camera) { cameraObjectSlot_ = camera ? addReference(camera) : -1; }
  CameraObject* cameraObject();
  // The scene's objects and nodes for a view; false with a message when a node's material slot holds no material.
  // Every node gets its object, so that a material can read a node the view does not show.
  bool makeRenderable(RenderableScene& out, std::string& error, SceneView view = SceneView::picture);

  Class_ID ClassID() override { return Class_ID(classIdA, classIdB); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& name) override { name = "Kelohost scene"; }

  int NumRefs() override { return int(materials_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  IOResult Save(ISave* save) override;
  // Every count, size and index is checked: a damaged scene answers IO_ERROR.
  IOResult Load(ILoad* load) override;

 private:
  int addReference(ReferenceTarget* target);

  // Held through the references: the materials, the exposure control, the lights, the environment texture, the
  // nodes' objects and the camera object.
  std::vector<ReferenceTarget*> materials_;
  std::int32_t exposureSlot_ = -1;
  std::int32_t environmentMapSlot_ = -1;
  std::int32_t cameraObjectSlot_ = -1;
};

// The class descriptor that lets the scene loader make scene descriptions.
ClassDesc2& sceneDescriptionClassDesc();

// Registers the scene description's class with the host's class directory for its lifetime.
class SceneDescriptionClassRegistration {
 public:
  SceneDescriptionClassRegistration();
  ~SceneDescriptionClassRegistration();
  SceneDescriptionClassRegistration(const SceneDescriptionClassRegistration&) = delete;
  SceneDescriptionClassRegistration& operator=(const SceneDescriptionClassRegistration&) = delete;

 private:
  bool added_;
};

// A new, empty scene description made through its class descriptor.
SceneObject newSceneDescription();
