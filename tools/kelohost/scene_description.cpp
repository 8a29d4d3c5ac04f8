/*
 * Keeps the headless host's scene as one reference target: nodes, test lights, camera,
 * environment, and reference slots for materials, node objects, host lights, the environment
 * texture, the exposure control and the camera object. Save writes everything as raw fixed-size
 * chunks. Load reads them back in any order, checks every record, limit and slot index, and only
 * sizes the reference slots, which are filled after loading. makeRenderable turns the description
 * into a RenderableScene for one view: each node's host INode gets its object and material, then
 * either the bake camera or the lights, environment and exposure are set. A class descriptor and a
 * registration object let the scene loader create descriptions.
 */
#include "tools/kelohost/scene_description.h"

#include <host/camera_object.h>
#include <host/class_directory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Chunks of the scene description's data. Every chunk has a fixed length but a node's, which holds its name and body.
constexpr USHORT kCameraChunk = 0x0100;         // position, target, up (three floats each), field of view
constexpr USHORT kEnvironmentChunk = 0x0101;    // colour
constexpr USHORT kLightChunk = 0x0102;          // kind, vector, colour
constexpr USHORT kNodeChunk = 0x0103;           // a name chunk and a body chunk
constexpr USHORT kNodeNameChunk = 0x0104;       // text
constexpr USHORT kNodeBodyChunk = 0x0105;       // shape kind, size, segments, transform rows, material slot
constexpr USHORT kMaterialSlotsChunk = 0x0106;  // count
constexpr USHORT kExposureChunk = 0x0107;       // the exposure control's slot
constexpr USHORT kHostLightChunk = 0x0108;      // slot, transform rows, target
constexpr USHORT kEnvironmentMapChunk = 0x0109;  // the environment texture's slot
constexpr USHORT kBakeNodeChunk = 0x010a;       // the bake node's index
constexpr USHORT kNodeHandleChunk = 0x010b;     // in a node chunk: its host node's handle, by which parameters name it
constexpr USHORT kNodeObjectChunk = 0x010c;     // in a node chunk: its object's slot
constexpr USHORT kCameraObjectChunk = 0x010d;   // the camera object's slot

// Fixed-size records, written and read field by field in this order.
struct CameraRecord {
  // In order: position x, y, z, target x, y, z, up x, y, z, then the field of view.
  float values[10];
};
struct LightRecord {
  std::int32_t kind;
  float vector[3];
  float color[3];
};
struct NodeBodyRecord {
  std::int32_t kind;
  float size[3];
  std::int32_t segments;
  float rows[12];
  std::int32_t materialSlot;
};
struct HostLightRecord {
  std::int32_t slot;
  float rows[12];
  float target[3];
};
// Records are written and read as raw bytes of sizeof, so any padding or layout change would
// change the file format; the sizes pin the layout.
static_assert(sizeof(CameraRecord) == 40 && sizeof(LightRecord) == 28 && sizeof(NodeBodyRecord) == 72 &&
                  sizeof(HostLightRecord) == 64,
              "records are packed");

template <typename Record>
IOResult writeChunk(ISave& save, USHORT id, const Record& record) {
  ULONG written = 0;
  save.BeginChunk(id);
  const IOResult result = save.Write(&record, sizeof record, &written);
  save.EndChunk();
  return result;
}

// Reads a record that fills the open chunk exactly.
template <typename Record>
bool readChunk(ILoad& load, Record& record) {
  ULONG read = 0;
  // The length test comes first, so a chunk of another size is rejected without reading anything
  // into the record.
  return load.CurChunkLength() == sizeof record && load.Read(&record, sizeof record, &read) == IO_OK;
}

bool allFinite(const float* values, size_t count) {
  return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}

void put(float* out, const Point3& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}
Point3 point(const float* in) { return Point3(in[0], in[1], in[2]); }

// Counts against maxTriangles. A box is 12 and a plane is no mesh. A sphere is
// 2*segments*(segments/2) with integer division: 32 segments give 2*32*16 = 1024, 5 give 2*5*2 =
// 20, and the maximum 1024 give 1,048,576.
long long triangleCount(const SceneShape& shape) {
  if (shape.kind == SceneShape::plane)
    return 0;
  return shape.kind == SceneShape::box ? 12 : 2LL * shape.segments * (shape.segments / 2);
}

// Requires a non-zero view direction, an up vector not parallel to it (non-zero cross product),
// and a field of view between 0 and 3.1, just under pi radians.
bool validCamera(const KUtils::RenderCamera& camera) {
  const Point3 forward = camera.target - camera.position;
  return forward.Length() > 0.0f && (forward ^ camera.up).Length() > 0.0f && camera.fov > 0.0f &&
         camera.fov < 3.1f;
}

// A point light may stand anywhere, but a directional one needs a non-zero direction. Any kind
// value other than the two is rejected, as is any negative colour channel.
bool validLight(const SceneLight& light) {
  return (light.kind == SceneLight::point || (light.kind == SceneLight::directional && light.vector.Length() > 0.0f)) &&
         light.color.r >= 0.0f && light.color.g >= 0.0f && light.color.b >= 0.0f;
}

// A new object of the named class among the loaded plug-in classes; null when none offers it.
Object* newPlugInObject(SClass_ID superClass, const char* className) {
  // The first matching descriptor wins; descriptors without a class name are skipped. The
  // dynamic_cast yields null when the created instance is no Object.
  for (ClassDesc* desc : ClassDirectory::Instance().Classes())
    if (desc->SuperClassID() == superClass && desc->ClassName() && std::strcmp(desc->ClassName(), className) == 0)
      return dynamic_cast<Object*>(static_cast<Animatable*>(desc->Create(FALSE)));
  return nullptr;
}

// Any kind value outside the three is invalid; a plane needs no size or segments.
bool validShape(const SceneShape& shape) {
  if (shape.kind == SceneShape::sphere)
    return shape.size.x > 0.0f && shape.segments >= SceneDescription::minSphereSegments &&
           shape.segments <= SceneDescription::maxSphereSegments;
  if (shape.kind == SceneShape::plane)
    return true;
  return shape.kind == SceneShape::box && shape.size.x > 0.0f && shape.size.y > 0.0f && shape.size.z > 0.0f;
}

// The bake view: a camera square on the box's -y side, which fills the image, so that each pixel is one texel of
// the bake; nothing lights it and the environment is black.
bool setUpBakeView(const SceneNode& node, RenderableScene& out, std::string& error) {
  if (node.shape.kind != SceneShape::box) {
    error = "the bake node \"" + node.name + "\" is no box";
    return false;
  }
  const Point3& size = node.shape.size;
  // The camera stands four times the larger front edge away, so the field of view stays narrow.
  const float distance = 4.0f * std::max(size.x, size.z);
  KUtils::RenderCamera& camera = out.scene.camera;
  // The target is the centre of the box's -y face, the camera lies further along the node's -y
  // axis, and up is the node's z axis.
  camera.target = node.transform.PointTransform(Point3(0.0f, -0.5f * size.y, 0.0f));
  camera.position = node.transform.PointTransform(Point3(0.0f, -0.5f * size.y - distance, 0.0f));
  camera.up = node.transform.VectorTransform(Point3(0.0f, 0.0f, 1.0f));
  // The view angle spans exactly the box's x edge at the face. For a box 2 by 1 by 1: distance 8,
  // fov = 2*atan(1/8) ≈ 0.249, and height = round(128*1/2) = 64.
  camera.fov = 2.0f * std::atan(0.5f * size.x / distance);
  out.imageWidth = SceneDescription::bakeImageWidth;
  // The height follows the face's z/x ratio, clamped to between 1 and eight times the width
  // (1024).
  out.imageHeight = std::clamp(int(std::lround(out.imageWidth * size.z / size.x)), 1, 8 * out.imageWidth);
  return true;
}

class SceneDescriptionClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 0; }
  // Uses nothrow new, so an allocation failure answers null rather than throwing.
  void* Create(BOOL) override { return new (std::nothrow) SceneDescription; }
  const MCHAR* ClassName() override { return "Kelohost scene"; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(SceneDescription::classIdA, SceneDescription::classIdB); }
  const MCHAR* Category() override { return ""; }
};

}  // namespace

// Referencing the same target twice gives back its existing slot. Otherwise the slot list grows by
// a null first, so that ReplaceReference, through SetReference, finds the new index within
// NumRefs.
int SceneDescription::addReference(ReferenceTarget* target) {
  const auto found = std::find(materials_.begin(), materials_.end(), target);
  if (found != materials_.end())
    return int(found - materials_.begin());
  materials_.push_back(nullptr);
  ReplaceReference(int(materials_.size()) - 1, target);
  return int(materials_.size()) - 1;
}

CameraObject* SceneDescription::cameraObject() {
  // Null when no camera object is set, when its slot holds nothing or no Object, or when the
  // object is not of the camera superclass.
  Object* object = cameraObjectSlot_ >= 0 ? dynamic_cast<Object*>(GetReference(cameraObjectSlot_)) : nullptr;
  return object && object->SuperClassID() == CAMERA_CLASS_ID ? static_cast<CameraObject*>(object) : nullptr;
}

RefTargetHandle SceneDescription::GetReference(int i) {
  // Out-of-range indices, including -1, answer null instead of indexing past the vector.
  return i >= 0 && i < NumRefs() ? materials_[size_t(i)] : nullptr;
}

void SceneDescription::SetReference(int i, RefTargetHandle target) {
  if (i >= 0 && i < NumRefs())
    materials_[size_t(i)] = target;
}

bool SceneDescription::makeRenderable(RenderableScene& out, std::string& error, SceneView view) {
  // Resets out first, so an earlier render's objects and nodes are released before new ones are
  // made.
  out = RenderableScene();
  for (size_t n = 0; n < nodes.size(); ++n) {
    const SceneNode& node = nodes[n];
    Mtl* material = nullptr;
    // Slot -1 means no material; any other slot must hold a Mtl, or the whole call fails.
    if (node.materialSlot >= 0) {
      material = dynamic_cast<Mtl*>(GetReference(node.materialSlot));
      if (!material) {
        error = "the material of node \"" + node.name + "\" is missing or is no material";
        return false;
      }
    }
    Object* object = nullptr;
    if (node.objectSlot >= 0) {
      object = dynamic_cast<Object*>(GetReference(node.objectSlot));
      if (!object) {
        error = "the object of node \"" + node.name + "\" is missing or is no object";
        return false;
      }
    } else if (node.shape.kind == SceneShape::plane) {
      Object* plane = newPlugInObject(GEOMOBJECT_CLASS_ID, "KeloPlane");
      if (!plane) {
        error = "no plug-in library offers the object class KeloPlane for node \"" + node.name + "\"";
        return false;
      }
      out.objects.emplace_back(plane);
    } else {
      out.objects.emplace_back(new SimpleMeshObject(
          node.shape.kind == SceneShape::sphere ? SimpleMeshObject::Sphere(node.shape.size.x, node.shape.segments)
                                                : SimpleMeshObject::Box(node.shape.size.x, node.shape.size.y,
                                                                        node.shape.size.z)));
    }
    // The host INode is shared by copies of the description and outlives renders; each render
    // overwrites its name, transform, object and material. Adding it to sceneNodes clears its
    // object reference when out is destroyed.
    INode& instance = *node.host;
    instance.SetName(node.name.c_str());
    instance.SetNodeTM(0, node.transform);
    // out.objects.back() is the object pushed in this same iteration.
    instance.SetObjectRef(object ? object : out.objects.back().get());
    instance.SetMtl(material);
    out.sceneNodes.add(node.host);
    // Picture view takes every node but bakeNode, and bake view takes only bakeNode. With bakeNode
    // 2, node 2 is skipped in the picture and is the only one shown in the bake. With -1, the bake
    // view shows nothing.
    if ((int(n) == bakeNode) == (view == SceneView::bake))
      out.scene.nodes.push_back(&instance);
  }
  if (view == SceneView::bake)
    return bakeNode < 0 || setUpBakeView(nodes[size_t(bakeNode)], out, error);
  for (const SceneLight& light : lights) {
    const KUtils::Vector v(light.vector.x, light.vector.y, light.vector.z);
    // A point light's vector is its position; a directional light's is its travel direction.
    if (light.kind == SceneLight::point)
      out.scene.lights.push_back(std::make_shared<KUtils::PointLight>(KUtils::TracePoint(v), light.color));
    else
      out.scene.lights.push_back(std::make_shared<KUtils::DirectionalLight>(v, light.color));
  }
  for (const SceneHostLight& light : hostLights) {
    auto* object = dynamic_cast<LightObject*>(GetReference(light.slot));
    if (!object) {
      error = "a light of the scene is missing or is no light";
      return false;
    }
    // Each host light gets two INodes owned by out.nodes: a target placed at light.target, and the
    // light's node aimed at it. The unique_ptrs keep the node addresses stable as the vector
    // grows, so the SetTarget pointer stays valid.
    out.nodes.push_back(std::make_unique<INode>());
    INode& target = *out.nodes.back();
    Matrix3 at;
    at.SetTrans(light.target);
    target.SetNodeTM(0, at);
    out.nodes.push_back(std::make_unique<INode>());
    INode& node = *out.nodes.back();
    MSTR name;
    object->InitNodeName(name);
    node.SetName(name.data());
    node.SetNodeTM(0, light.transform);
    node.SetObjectRef(object);
    node.SetTarget(&target);
    GetCOREInterface()->GetRootNode()->AttachChild(&node);
    out.scene.lightNodes.push_back(&node);
  }
  out.scene.camera = camera;
  out.scene.environment = environment;
  // Slot -1 means none; a set slot must hold the right type, or the call fails.
  if (environmentMapSlot_ >= 0) {
    out.scene.environmentMap = dynamic_cast<Texmap*>(GetReference(environmentMapSlot_));
    if (!out.scene.environmentMap) {
      error = "the environment texture is missing or is no texture";
      return false;
    }
  }
  if (exposureSlot_ >= 0) {
    out.exposureControl = dynamic_cast<ToneOperator*>(GetReference(exposureSlot_));
    if (!out.exposureControl) {
      error = "the exposure control is missing or is no exposure control";
      return false;
    }
  }
  return true;
}

// Writes the slot count, camera and environment, then optional slot chunks only when set, then
// host lights, test lights and nodes. Every write is gated on the previous result, so the first
// failure stops writing and is returned.
IOResult SceneDescription::Save(ISave* save) {
  CameraRecord cameraRecord;
  put(cameraRecord.values, camera.position);
  put(cameraRecord.values + 3, camera.target);
  put(cameraRecord.values + 6, camera.up);
  cameraRecord.values[9] = camera.fov;
  const float environmentRecord[3] = {environment.r, environment.g, environment.b};
  // The reference count is saved so that Load can size the slots and bound every saved index.
  const std::int32_t slots = NumRefs();
  IOResult result = writeChunk(*save, kMaterialSlotsChunk, slots);
  if (result == IO_OK)
    result = writeChunk(*save, kCameraChunk, cameraRecord);
  if (result == IO_OK)
    result = writeChunk(*save, kEnvironmentChunk, environmentRecord);
  if (result == IO_OK && exposureSlot_ >= 0)
    result = writeChunk(*save, kExposureChunk, exposureSlot_);
  if (result == IO_OK && environmentMapSlot_ >= 0)
    result = writeChunk(*save, kEnvironmentMapChunk, environmentMapSlot_);
  if (result == IO_OK && bakeNode >= 0)
    result = writeChunk(*save, kBakeNodeChunk, bakeNode);
  if (result == IO_OK && cameraObjectSlot_ >= 0)
    result = writeChunk(*save, kCameraObjectChunk, cameraObjectSlot_);
  for (const SceneHostLight& light : hostLights) {
    if (result != IO_OK)
      break;
    HostLightRecord record{light.slot, {}, {}};
    // A transform is saved as four rows of three floats: the 3x4 affine matrix, 12 floats.
    for (int row = 0; row < 4; ++row)
      put(record.rows + 3 * row, light.transform.GetRow(row));
    put(record.target, light.target);
    result = writeChunk(*save, kHostLightChunk, record);
  }
  for (const SceneLight& light : lights) {
    if (result != IO_OK)
      break;
    LightRecord record{light.kind, {}, {light.color.r, light.color.g, light.color.b}};
    put(record.vector, light.vector);
    result = writeChunk(*save, kLightChunk, record);
  }
  for (const SceneNode& node : nodes) {
    if (result != IO_OK)
      break;
    // A node chunk nests its name, body, handle and, when set, its object slot. Begin and End stay
    // paired even after a failure, so the nesting stays balanced.
    save->BeginChunk(kNodeChunk);
    save->BeginChunk(kNodeNameChunk);
    result = save->WriteCString(node.name.c_str());
    save->EndChunk();
    NodeBodyRecord body{node.shape.kind, {}, node.shape.segments, {}, node.materialSlot};
    put(body.size, node.shape.size);
    for (int row = 0; row < 4; ++row)
      put(body.rows + 3 * row, node.transform.GetRow(row));
    if (result == IO_OK)
      result = writeChunk(*save, kNodeBodyChunk, body);
    if (result == IO_OK)
      result = writeChunk(*save, kNodeHandleChunk, std::uint32_t(node.host->GetHandle()));
    if (result == IO_OK && node.objectSlot >= 0)
      result = writeChunk(*save, kNodeObjectChunk, node.objectSlot);
    save->EndChunk();
  }
  return result;
}

namespace {

// A node chunk: its name and its body, each once, and the handle its host node had, which the load records for
// the parameters that name the node.
bool loadNode(ILoad& load, SceneNode& node) {
  // Each sub-chunk may appear once; repeats fail and unknown ids are skipped. Only the body is
  // required.
  bool haveName = false, haveBody = false, haveHandle = false, haveObject = false;
  IOResult result;
  while ((result = load.OpenChunk()) == IO_OK) {
    if (load.CurChunkID() == kNodeNameChunk) {
      char* text = nullptr;
      // A failed read or a null string fails the node.
      if (haveName || load.ReadCStringChunk(&text) != IO_OK || !text)
        return false;
      node.name = text;
      haveName = true;
    } else if (load.CurChunkID() == kNodeBodyChunk) {
      NodeBodyRecord body;
      // Non-finite sizes or transform values fail here; the kind and segments are left to
      // validShape at the end.
      if (haveBody || !readChunk(load, body) || !allFinite(body.size, 3) || !allFinite(body.rows, 12))
        return false;
      node.shape.kind = SceneShape::Kind(body.kind);
      node.shape.size = point(body.size);
      node.shape.segments = body.segments;
      for (int row = 0; row < 4; ++row)
        node.transform.SetRow(row, point(body.rows + 3 * row));
      node.materialSlot = body.materialSlot;
      haveBody = true;
    } else if (load.CurChunkID() == kNodeHandleChunk) {
      std::uint32_t handle = 0;
      if (haveHandle || !readChunk(load, handle))
        return false;
      load.RecordLoadedNode(handle, node.host.get());
      haveHandle = true;
    } else if (load.CurChunkID() == kNodeObjectChunk) {
      // Only the lower bound is checked here; Load checks the upper bound once the slot count is
      // known.
      if (haveObject || !readChunk(load, node.objectSlot) || node.objectSlot < -1)
        return false;
      haveObject = true;
    }
    if (load.CloseChunk() != IO_OK)
      return false;
  }
  // Only IO_END counts as a clean end of the sub-chunks; any other open result means a damaged
  // chunk.
  return result == IO_END && haveBody && validShape(node.shape);
}

}  // namespace

// Chunks come in any order and unknown ids are skipped. The slot count and camera must each appear
// exactly once. Slot and bake indices are bounded only after the loop, because the count may
// follow them.
IOResult SceneDescription::Load(ILoad* load) {
  bool haveSlots = false, haveCamera = false;
  std::int32_t slots = 0;
  long long triangles = 0;
  IOResult result;
  while ((result = load->OpenChunk()) == IO_OK) {
    bool good = true;
    switch (load->CurChunkID()) {
      case kMaterialSlotsChunk:
        // The count must lie between 0 and maxMaterials (64).
        good = !haveSlots && readChunk(*load, slots) && slots >= 0 && slots <= maxMaterials;
        haveSlots = true;
        break;
      case kCameraChunk: {
        CameraRecord record;
        good = !haveCamera && readChunk(*load, record) && allFinite(record.values, 10);
        if (good) {
          camera.position = point(record.values);
          camera.target = point(record.values + 3);
          camera.up = point(record.values + 6);
          camera.fov = record.values[9];
          good = validCamera(camera);
        }
        haveCamera = true;
        break;
      }
      case kEnvironmentChunk: {
        float record[3];
        good = readChunk(*load, record) && allFinite(record, 3);
        environment = KUtils::Color(record[0], record[1], record[2]);
        break;
      }
      case kExposureChunk:
        // -1 means none; the upper bound is tested after the loop.
        good = readChunk(*load, exposureSlot_) && exposureSlot_ >= -1;
        break;
      case kEnvironmentMapChunk:
        good = readChunk(*load, environmentMapSlot_) && environmentMapSlot_ >= -1;
        break;
      case kBakeNodeChunk:
        good = readChunk(*load, bakeNode) && bakeNode >= -1;
        break;
      case kCameraObjectChunk:
        good = readChunk(*load, cameraObjectSlot_) && cameraObjectSlot_ >= -1;
        break;
      case kHostLightChunk: {
        HostLightRecord record;
        // The count is tested before reading, so at most maxLights (64) host lights are kept.
        // Their slot must be set; the slot's upper bound is checked later.
        good = int(hostLights.size()) < maxLights && readChunk(*load, record) && allFinite(record.rows, 12) &&
               allFinite(record.target, 3) && record.slot >= 0;
        if (good) {
          SceneHostLight light{record.slot, Matrix3(), point(record.target)};
          for (int row = 0; row < 4; ++row)
            light.transform.SetRow(row, point(record.rows + 3 * row));
          hostLights.push_back(light);
        }
        break;
      }
      case kLightChunk: {
        LightRecord record;
        // Test lights have their own maxLights budget, separate from the host lights.
        good = int(lights.size()) < maxLights && readChunk(*load, record) && allFinite(record.vector, 3) &&
               allFinite(record.color, 3);
        if (good) {
          lights.push_back(SceneLight{SceneLight::Kind(record.kind), point(record.vector),
                                      KUtils::Color(record.color[0], record.color[1], record.color[2])});
          good = validLight(lights.back());
        }
        break;
      }
      case kNodeChunk:
        // The node is appended before loadNode, so its host INode exists when the handle is
        // recorded. The 257th node fails the size test, and loadNode is then never called.
        nodes.emplace_back();
        good = int(nodes.size()) <= maxNodes && loadNode(*load, nodes.back());
        // The running total covers only nodes that passed validShape. Four 1024-segment spheres
        // make exactly 4,194,304, which equals maxTriangles and is allowed; any further mesh
        // fails.
        triangles += good ? triangleCount(nodes.back().shape) : 0;
        good = good && triangles <= maxTriangles;
        break;
      default:
        break;
    }
    // Any bad chunk aborts the whole load with IO_ERROR; fields already read stay as they were
    // set.
    if (!good || load->CloseChunk() != IO_OK)
      return IO_ERROR;
  }
  if (result != IO_END || !haveSlots || !haveCamera)
    return IO_ERROR;
  // Node slots must be below the saved count: a material of -1 or more, an object whose lower
  // bound loadNode already checked.
  for (const SceneNode& node : nodes)
    if (node.materialSlot < -1 || node.materialSlot >= slots || node.objectSlot >= slots)
      return IO_ERROR;
  // The bake node's index is bounded here; its being a box is checked only by setUpBakeView when a
  // bake view is made.
  if (exposureSlot_ >= slots || environmentMapSlot_ >= slots || cameraObjectSlot_ >= slots ||
      bakeNode >= int(nodes.size()))
    return IO_ERROR;
  for (const SceneHostLight& light : hostLights)
    if (light.slot >= slots)
      return IO_ERROR;
  // The references are installed after loading, into these slots.
  materials_.assign(size_t(slots), nullptr);
  return IO_OK;
}

ClassDesc2& sceneDescriptionClassDesc() {
  // A function-local static is built on first use, so the registration can use it whatever the
  // order of static initialisation.
  static SceneDescriptionClassDesc desc;
  return desc;
}

SceneDescriptionClassRegistration::SceneDescriptionClassRegistration()
    : added_(ClassDirectory::Instance().Add(&sceneDescriptionClassDesc())) {}

SceneDescriptionClassRegistration::~SceneDescriptionClassRegistration() {
  if (added_)
    ClassDirectory::Instance().Remove(&sceneDescriptionClassDesc());
}

SceneObject newSceneDescription() {
  // Create answers null when allocation fails, so the result may hold no description.
  return SceneObject(static_cast<SceneDescription*>(sceneDescriptionClassDesc().Create(FALSE)));
}
