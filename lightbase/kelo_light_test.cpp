/*
 * Tests the light base through a minimal directional probe light and its descriptor. The tests
 * cover the chunked load and save of the exclusion list and flag, the scripted include/exclude
 * functions, hit testing in a front view, and renders of lit boxes that honour the list and the
 * enabled switch. ProbeLight answers the host's queries with fixed values and draws an arrow and a
 * target line. ProbeDesc lights from +z and takes its enabled flag from the probe at each Update.
 * Chunk bytes are built by hand and read back through loadLight, which also runs the post-load
 * callbacks.
 */
#include "lightbase/kelo_light.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <kelorender/kelo_shade_context.h>
#include <kelorender/render_driver.h>

#include "host/chunk_file.h"
#include "host/node.h"
#include "host/simple_mesh_object.h"
#include "lightbase/kelo_light_desc.h"
#include "lightbase/light_figure.h"

namespace KUtils {
namespace {

// A light straight above everything that the light base's layers carry: white light from +z, no shadows.
class ProbeLight : public KeloLight {
 public:
  ProbeLight() : KeloLight(nullptr) {}
  // Read by ProbeDesc::readLight at each Update; 0 turns the light off.
  int enabledParam = 1;
  // Counts callback runs, so each test can check that a load registered the callback exactly once.
  int postLoads = 0;

  ObjLightDesc* CreateLightDesc(INode* node, BOOL) override;
  RefResult EvalLightState(TimeValue, Interval&, LightState* ls) override {
    ls->on = TRUE;
    ls->type = DIRECT_LGT;
    return REF_SUCCEED;
  }
  GenLight* NewLight(int) override { return new ProbeLight(); }
  int Type() override { return DIRECT_LGT; }
  BOOL IsSpot() override { return FALSE; }
  BOOL IsDir() override { return TRUE; }
  void SetRayBias(float) override {}
  float GetRayBias() override { return 0.0f; }
  void SetAffectDiffuse(BOOL) override {}
  BOOL GetAffectDiffuse() override { return TRUE; }
  void SetAffectSpecular(BOOL) override {}
  BOOL GetAffectSpecular() override { return TRUE; }
  int GetShadowType() override { return 0xffff; }
  int GetShadow() override { return 1; }
  int GetOvershoot() override { return 1; }
  void SetOvershoot(int) override {}
  int GetUseGlobal() override { return 0; }
  int GetAbsMapBias() override { return 0; }

 protected:
  // The member callback, so every Load registers the same object.
  PostLoadCallback* postLoadCallback() override { return &callback_; }
  // An arrow 5 units down its z axis and the line to its target.
  bool drawFigure(TimeValue t, INode* node, ViewExp* vpt, bool hitTest) override {
    GraphicsWindow* gw = vpt->getGW();
    gw->setTransform(node->GetObjectTM(t));
    // Cleared first, so checkHitCode reports hits from this figure's draw calls only.
    gw->clearHitCode();
    drawLightArrow(gw, -5.0f);
    drawTargetLine(t, node, gw, true, hitTest);
    return gw->checkHitCode() != 0;
  }

 private:
  // Holds a reference to the light that owns it as a member, so the reference lasts as long as the
  // light.
  struct Callback : PostLoadCallback {
    explicit Callback(ProbeLight& l) : light(l) {}
    void proc(ILoad*) override { ++light.postLoads; }
    ProbeLight& light;
  } callback_{*this};
};

class ProbeDesc : public KeloLightDesc {
 public:
  using KeloLightDesc::KeloLightDesc;
  void emitPhoton(PhotonContext&, float) override {}

 protected:
  void readLight(TimeValue, RenderGlobalContext*) override { enabled = static_cast<ProbeLight*>(light)->enabledParam; }
  KUtils::Color directLight(const KeloContext& rc, BRDFSampler& brdf) override {
    KUtils::Color l(1.0f), orig(1.0f);
    // White light from +z, diffuse and specular both evaluated.
    return brdf.eval(rc, Vector(0.0f, 0.0f, 1.0f), l, orig, 1e18f, EVAL_DIFFUSE | EVAL_SPECULAR);
  }
  bool lightDirection(const KeloContext& rc, Vector& dir, float& dotNL) override {
    dir = Vector(0.0f, 0.0f, 1.0f);
    dotNL = dot(rc.normal, dir);
    // Only points whose normal faces up are reached.
    return dotNL > 0.0f;
  }
};

ObjLightDesc* ProbeLight::CreateLightDesc(INode* node, BOOL) { return new ProbeDesc(node, this); }

// A file holding one chunk with the given sub-chunks, as a light's Save would write them.
std::vector<uint8_t> lightChunks(const std::vector<std::pair<USHORT, std::vector<uint8_t>>>& chunks) {
  ChunkFileWriter writer;
  writer.BeginChunk(1);
  for (const auto& chunk : chunks) {
    writer.BeginChunk(chunk.first);
    ULONG written = 0;
    // An empty payload still makes a chunk, of length zero.
    if (!chunk.second.empty())
      writer.Write(chunk.second.data(), ULONG(chunk.second.size()), &written);
    writer.EndChunk();
  }
  writer.EndChunk();
  return writer.Bytes();
}

// Each value as 4 little-endian bytes: words({1}) gives 01 00 00 00.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values)
    for (int b = 0; b < 4; ++b)
      out.push_back(uint8_t(v >> (8 * b)));
  return out;
}

// Post-load callbacks run whatever Load returned, as the callback count checks.
IOResult loadLight(ProbeLight& light, const std::vector<uint8_t>& bytes) {
  ChunkFileReader reader(bytes);
  EXPECT_EQ(reader.OpenChunk(), IO_OK);
  const IOResult result = light.Load(&reader);
  reader.RunPostLoadCallbacks();
  return result;
}

TEST(KeloLight, LoadsItsChunks) {
  INode lamp, chair;
  lamp.SetName("lamp");
  chair.SetName("chair");
  // Flags (include), a count of 1 name and a length of 4, then the name's bytes.
  std::vector<uint8_t> names = words({NT_INCLUDE, 1, 4});
  for (char c : std::string("lamp"))
    names.push_back(uint8_t(c));
  const std::vector<uint8_t> nobody = words({0, 5});  // a name longer than what is left
  const struct {
    const char* what;
    std::vector<std::pair<USHORT, std::vector<uint8_t>>> chunks;
    IOResult result;
    int upToDate;
    int listed;
  } cases[] = {
      {"an older scene's name table", {{256, names}}, IO_OK, 0, 1},
      {"exclusion list and flag", {{512, words({2, 1, uint32_t(chair.GetHandle())})}, {768, words({1})}}, IO_OK, 1, 1},
      {"a short flag", {{768, {1, 0}}}, IO_ERROR, 0, 0},
      {"an exclusion list counting more nodes than it holds", {{512, words({2, 1000})}}, IO_ERROR, 0, 0},
      {"a name table counting more names than it holds", {{256, words({0, 1000})}}, IO_ERROR, 0, 0},
      {"a name longer than its chunk", {{256, words({0, 1, 100})}}, IO_ERROR, 0, 0},
      {"an unknown chunk", {{999, words({7})}, {768, words({1})}}, IO_OK, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeLight light;
    // Preset so the checks see Load's reset to 0.
    light.upToDate = 7;
    EXPECT_EQ(loadLight(light, lightChunks(c.chunks)), c.result);
    EXPECT_EQ(light.upToDate, c.upToDate);
    EXPECT_EQ(light.exclusionList.Count(), c.listed);
    // The callback runs once even for loads that fail.
    EXPECT_EQ(light.postLoads, 1);
  }
  ProbeLight fromNames;
  loadLight(fromNames, lightChunks({{256, names}}));
  // The stored name resolves to the node of that name, and the table's flags make the list an
  // include list.
  EXPECT_EQ(fromNames.exclusionList[0], &lamp);
  EXPECT_TRUE(fromNames.Include());
}

// A node deleted meanwhile has left the list, and its copies, before the save.
TEST(KeloLight, SavesTheListAndTheFlagAndNeverTheNameTable) {
  INode chair;
  ProbeLight saved;
  saved.exclusionList.AddNode(&chair);
  auto gone = std::make_unique<INode>();
  saved.exclusionList.AddNode(gone.get());
  // Copied while both nodes exist; the deletion then removes the node from the copy too.
  const ExclList copy = saved.exclusionList;
  gone.reset();
  EXPECT_EQ(saved.exclusionList.Count(), 1);
  EXPECT_EQ(copy.Count(), 1);
  saved.upToDate = 1;
  ChunkFileWriter writer;
  writer.BeginChunk(1);
  EXPECT_EQ(saved.Save(&writer), IO_OK);
  writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  std::vector<USHORT> ids;
  while (reader.OpenChunk() == IO_OK) {
    ids.push_back(reader.CurChunkID());
    reader.CloseChunk();
  }
  // The name table is never written, only the list and the flag.
  EXPECT_EQ(ids, (std::vector<USHORT>{512, 768}));
  ProbeLight loaded;
  // Reads back the very bytes the save wrote.
  EXPECT_EQ(loadLight(loaded, writer.Bytes()), IO_OK);
  EXPECT_EQ(loaded.upToDate, 1);
  ASSERT_EQ(loaded.exclusionList.Count(), 1);
  EXPECT_EQ(loaded.exclusionList[0], &chair);
}

TEST(KeloLight, ScriptsReachTheIncludeExcludeFunctions) {
  INode chair;
  ProbeLight light;
  auto* mixin = static_cast<FPMixinInterface*>(
      light.GetInterface(Interface_ID(KRenderLightInterface::includeExcludeIdA, KRenderLightInterface::includeExcludeIdB)));
  ASSERT_NE(mixin, nullptr);
  Tab<INode*> nodes;
  INode* node = &chair;
  nodes.Append(1, &node);
  FPParams setList;
  setList.params.resize(1);
  setList.params[0].Loadva(TYPE_INODE_TAB_BV, &nodes);
  FPValue result;
  // Function 3 sets the include list, so function 4 then reads type 1.
  EXPECT_EQ(mixin->Invoke(3, 0, result, &setList), FPS_OK);  // an include list
  EXPECT_EQ(mixin->Invoke(4, 0, result, nullptr), FPS_OK);
  EXPECT_EQ(result.type, TYPE_INT);
  EXPECT_EQ(result.i, 1);
  EXPECT_EQ(mixin->Invoke(2, 0, result, nullptr), FPS_OK);
  ASSERT_EQ(result.type, TYPE_INODE_TAB_BV);
  EXPECT_EQ(result.n_tab->Count(), 1);
  EXPECT_EQ(mixin->Invoke(0, 0, result, nullptr), FPS_OK);
  // With an include list, the exclude getter has no list and answers undefined.
  EXPECT_EQ(result.type, TYPE_VALUE) << "no exclude list: undefined";
  FPParams wrongType;
  wrongType.params.resize(1);
  wrongType.params[0].Loadva(TYPE_INT, 0);
  // An integer where a node table is needed fails.
  EXPECT_EQ(mixin->Invoke(1, 0, result, &wrongType), FPS_FAIL);
  EXPECT_EQ(mixin->Invoke(5, 0, result, nullptr), FPS_FAIL) << "no argument";
  // Setting the type to 0 makes the list an exclude list.
  EXPECT_EQ(mixin->Invoke(5, 0, result, &wrongType), FPS_OK);
  EXPECT_FALSE(light.Include());
  result.Loadva(TYPE_INT, 42);
  // An unknown id leaves result untouched, so 42 stays.
  EXPECT_EQ(mixin->Invoke(6, 0, result, nullptr), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(result.i, 42);
}

// The probe light at the origin with its target 20 units below, in a front view (x right, z up) of 10 pixels a
// unit: the origin shows at pixel (320, 240), the arrow's tip at (320, 290), the target at (320, 440).
struct FrontView {
  ProbeLight light;
  INode node, targetNode;
  ViewExp view;

  FrontView() {
    node.SetObjectRef(&light);
    Matrix3 below;
    below.SetTrans(Point3(0.0f, 0.0f, -20.0f));
    targetNode.SetNodeTM(0, below);
    node.SetTarget(&targetNode);
    const Matrix3 front(Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, -1.0f), Point3(0.0f, 1.0f, 0.0f), Point3());
    // 10 pixels a unit in a 640 by 480 window puts the origin at the centre; the arrow's 5 units
    // show as 50 pixels.
    view.getGW()->setView(front, 10.0f, 640, 480);
  }
  int hit(int x, int y, INode* at) {
    IPoint2 p(x, y);
    // A point region at the click, with no crossing.
    return light.HitTest(0, at, POINT_RGN, 0, 0, &p, &view);
  }
};

TEST(KeloLight, HitTestPicksItsFigureAroundEachClick) {
  FrontView s;
  GraphicsWindow* gw = s.view.getGW();
  // GW_ILLUM is set so that the test sees it removed during picking and put back afterwards.
  gw->setRndLimits(GW_WIREFRAME | GW_ILLUM);
  const struct {
    int x, y, hit;
    const char* what;
  } clicks[] = {
      {322, 270, 1, "2 pixels beside the arrow"},
      {340, 270, 0, "20 pixels beside it"},
      {324, 240, 1, "4 pixels from the origin"},
      {320, 410, 1, "on the target line"},
      {320, 435, 0, "the last tenth of the line belongs to the target"},
      {322, 270, 1, "the first click again: the region is made anew for each"},
  };
  // 4 pixels from the origin is exactly hitPickDistance and still picks; 435 is 5 pixels from the
  // target, in the line's last tenth.
  for (const auto& c : clicks)
    EXPECT_EQ(s.hit(c.x, c.y, &s.node), c.hit) << c.what;
  EXPECT_EQ(gw->getRndLimits(), DWORD(GW_WIREFRAME | GW_ILLUM)) << "limits restored";
  for (const GWDrawCall& call : gw->drawCalls())
    EXPECT_EQ(call.limits, DWORD(GW_WIREFRAME | GW_PICK)) << "picking without lighting";
  // Without a node HitTest answers 0 before drawing.
  EXPECT_EQ(s.hit(320, 270, nullptr), 0) << "no node";
  gw->clearDrawCalls();
  EXPECT_EQ(s.light.Display(0, &s.node, &s.view, 0), 1);
  ASSERT_FALSE(gw->drawCalls().empty());
  // The displayed line reaches the target at z = -20.
  EXPECT_EQ(gw->drawCalls().back().points.back(), Point3(0.0f, 0.0f, -20.0f)) << "the whole target line on display";
}

// A box lit by the probe light from above, seen from above.
struct LitBox {
  SimpleMeshObject box = SimpleMeshObject::Box(2.0f, 2.0f, 2.0f);
  INode boxNode, lightNode;
  // On the heap because lights are freed through DeleteThis, which the destructor calls.
  ProbeLight* light = new ProbeLight();
  RenderScene scene;

  LitBox() {
    boxNode.SetObjectRef(&box);
    lightNode.SetObjectRef(light);
    scene.nodes.push_back(&boxNode);
    scene.lightNodes.push_back(&lightNode);
    scene.camera.position = Point3(0.0f, 0.001f, 6.0f);
    scene.settings.diffuseSamples = 0;
  }
  ~LitBox() { light->DeleteThis(); }
  RenderedImage render(int width, int height) {
    RenderDriver driver;
    RenderOptions options;
    options.width = width;
    options.height = height;
    options.threads = 1;
    return driver.render(scene, options);
  }
  // The green channel of the middle pixel of a 5 by 5 render.
  float centre() { return render(5, 5).at(2, 2).g; }
};

TEST(KeloLight, LightsTheRenderThroughItsDescriptorHonouringItsList) {
  LitBox s;
  EXPECT_NEAR(s.centre(), 0.5f, 1e-3f) << "grey Lambert under white light from straight above";
  s.light->exclusionList.AddNode(&s.boxNode);
  // The box is on the exclude list, so the light leaves it black.
  EXPECT_EQ(s.centre(), 0.0f) << "excluded";
  // The same list as an include list lights the box again.
  s.light->exclusionList.SetFlag(NT_INCLUDE);
  EXPECT_NEAR(s.centre(), 0.5f, 1e-3f) << "included";
  s.light->enabledParam = 0;
  // A disabled light stays dark even for an included box.
  EXPECT_EQ(s.centre(), 0.0f) << "disabled";
}

TEST(KeloLight, ItsListFindsEachOfSeveralMeshes) {
  // Two boxes side by side with a node without faces between them in the scene's order: the renderer lays their
  // triangles one after the other, and the list must still reach the box it names.
  LitBox s;
  SimpleMeshObject nothing, secondBox = SimpleMeshObject::Box(2.0f, 2.0f, 2.0f);
  INode emptyNode, secondNode;
  emptyNode.SetObjectRef(&nothing);
  secondNode.SetObjectRef(&secondBox);
  Matrix3 left, right;
  left.SetTrans(Point3(-1.5f, 0.0f, 0.0f));
  right.SetTrans(Point3(1.5f, 0.0f, 0.0f));
  // Boxes at x = -1.5 and 1.5, with the empty node between them in the scene's order.
  s.boxNode.SetNodeTM(0, left);
  secondNode.SetNodeTM(0, right);
  s.scene.nodes = {&s.boxNode, &emptyNode, &secondNode};
  const struct {
    std::vector<INode*> listed;
    BOOL include;
    bool firstLit, secondLit;
  } cases[] = {
      {{}, FALSE, true, true},
      {{&s.boxNode}, FALSE, false, true},
      {{&secondNode}, FALSE, true, false},
      {{&emptyNode}, FALSE, true, true},
      {{&secondNode}, TRUE, false, true},
      {{&emptyNode}, TRUE, false, false},
  };
  for (const auto& c : cases) {
    // The list is emptied for each case, so no case inherits nodes from the one before.
    s.light->exclusionList.SetSize(0);
    for (INode* node : c.listed)
      s.light->exclusionList.AddNode(node);
    s.light->exclusionList.SetFlag(NT_INCLUDE, c.include);
    const RenderedImage image = s.render(9, 5);
    // The camera looks down with +x to the image's left.
    EXPECT_EQ(image.at(7, 2).g > 0.25f, c.firstLit) << c.listed.size() << " listed, include " << c.include;
    EXPECT_EQ(image.at(1, 2).g > 0.25f, c.secondLit) << c.listed.size() << " listed, include " << c.include;
  }
}

TEST(KeloLightDesc, IlluminatesOnlyTheRenderersOwnShadeContexts) {
  INode node;
  ProbeLight light;
  node.SetObjectRef(&light);
  std::unique_ptr<ObjLightDesc, void (*)(ObjLightDesc*)> desc(light.CreateLightDesc(&node, FALSE),
                                                              [](ObjLightDesc* d) { d->DeleteThis(); });
  RendContext rendContext;
  // Update reads enabledParam (1) into the descriptor.
  desc->Update(0, rendContext, nullptr, TRUE, TRUE);
  Point3 normal, dir;
  ::Color color;
  float dotNL = 0.0f, diffuse = 0.0f;
  ShadeContext foreign;
  // A plain host shade context gets no light.
  EXPECT_FALSE(desc->Illuminate(foreign, normal, color, dir, dotNL, diffuse));
  KeloContext rc;
  rc.normal = Vector(0.0f, 0.0f, 1.0f);
  KeloShadeContext own(rc, &node, 0);
  ASSERT_TRUE(desc->Illuminate(own, normal, color, dir, dotNL, diffuse));
  // The direction stays +z.
  EXPECT_EQ(dir, Point3(0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(color.r, 1.0f);
  EXPECT_FLOAT_EQ(diffuse, 1.0f);
  light.enabledParam = 0;
  desc->Update(0, rendContext, nullptr, TRUE, TRUE);
  // enabled changes only at Update, so the light goes dark after this second update.
  EXPECT_FALSE(desc->Illuminate(own, normal, color, dir, dotNL, diffuse));
}

}  // namespace
}  // namespace KUtils
