// Small host classes for the host's own tests: a texture answering a fixed colour and a material
// holding one parameter block (reference 0) with a colour, a float, an int, a bool and a texture.
#pragma once

#include "hostsdk.h"
#include "host/class_directory.h"
#include "host/scene_file.h"
#include "platform/host/test_texmap.h"

#include <memory>

// The base data in chunk 0x4000, as the plug-ins store it; other chunks are skipped.
inline IOResult SaveBaseData(MtlBase& object, ISave* save) {
  // The qualified MtlBase::Save call skips the virtual override. Without it, TestMtl::Save and
  // TestTexmap::Save, which call this function, would recurse into themselves.
  save->BeginChunk(0x4000);
  const IOResult result = object.MtlBase::Save(save);
  save->EndChunk();
  return result;
}
inline IOResult LoadBaseData(MtlBase& object, ILoad* load) {
  IOResult result;
  // Each chunk is opened in turn. Only chunk 0x4000 is read, and every chunk is closed whether
  // read or not. When OpenChunk reports IO_END there are no more chunks, which counts as success,
  // so an object with no chunks loads as IO_OK. Any other failure is returned as it stands.
  while ((result = load->OpenChunk()) == IO_OK) {
    if (load->CurChunkID() == 0x4000 && (result = object.MtlBase::Load(load)) != IO_OK) return result;
    if ((result = load->CloseChunk()) != IO_OK) return result;
  }
  return result == IO_END ? IO_OK : result;
}

// Parameter ids used by testBlockDesc below and by the tests to read and set values.
enum TestParam : ParamID { kColor = 0, kAmount = 1, kCount = 2, kSwitch = 3, kMap = 4 };

class TestTexmap : public ConstantTexmap {
 public:
  Class_ID ClassID() override { return Class_ID(0x7e570001, 2); }
  // Copies the colour, then the base data through MtlBase's assignment. The texture holds no
  // references to remap.
  ReferenceTarget* Clone(RemapDir&) override {
    auto* copy = new TestTexmap;
    copy->color = color;
    *static_cast<MtlBase*>(copy) = *this;
    return copy;
  }
  IOResult Save(ISave* save) override { return SaveBaseData(*this, save); }
  IOResult Load(ILoad* load) override { return LoadBaseData(*this, load); }
};

class TestMtl : public Mtl {
 public:
  // MakeAutoParamBlocks builds the block declared with P_AUTO_CONSTRUCT at reference 0 and hands
  // it to SetReference(0), which fills pblock.
  explicit TestMtl(ClassDesc2& desc) : desc(desc) { desc.MakeAutoParamBlocks(this); }
  IParamBlock2* pblock = nullptr;
  // Counts REFMSG_CHANGE messages from pblock. lastChanged records the parameter id of the latest
  // one, -1 until one arrives.
  int changeMessages = 0;
  ParamID lastChanged = -1;

  Class_ID ClassID() override { return desc.ClassID(); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0) pblock = static_cast<IParamBlock2*>(target);
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override {
    if (message == REFMSG_CHANGE && target == pblock) {
      ++changeMessages;
      lastChanged = pblock->LastNotifyParamID();
    }
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override {
    auto* copy = new TestMtl(desc);
    *static_cast<MtlBase*>(copy) = *this;
    // After the base data is copied, the block is cloned through the remap, so a block referenced
    // from several clones maps to one copy.
    BaseClone(this, copy, remap);
    copy->ReplaceReference(0, remap.CloneRef(pblock));
    return copy;
  }
  Color GetAmbient(int, BOOL) override { return Color(); }
  Color GetDiffuse(int, BOOL) override { return pblock->GetColor(kColor); }
  Color GetSpecular(int, BOOL) override { return Color(); }
  float GetShininess(int, BOOL) override { return 0.0f; }
  float GetShinStr(int, BOOL) override { return 0.0f; }
  float GetXParency(int, BOOL) override { return 0.0f; }
  void SetAmbient(Color, TimeValue) override {}
  void SetDiffuse(Color, TimeValue) override {}
  void SetSpecular(Color, TimeValue) override {}
  void SetShininess(float, TimeValue) override {}
  void Shade(ShadeContext&) override {}
  void Update(TimeValue, Interval&) override {}
  // Reset hands the material to its descriptor to restore the block's defaults.
  void Reset() override { desc.Reset(this); }
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  IOResult Save(ISave* save) override { return SaveBaseData(*this, save); }
  IOResult Load(ILoad* load) override { return LoadBaseData(*this, load); }

 private:
  ClassDesc2& desc;
};

template <typename Object>
class TestClassDesc : public ClassDesc2 {
 public:
  TestClassDesc(const char* name, SClass_ID superClass, Class_ID id) : name(name), superClass(superClass), id(id) {}
  int IsPublic() override { return 1; }
  // TestMtl is built with its descriptor, which it needs to make its block. TestTexmap is built
  // with its default constructor.
  void* Create(BOOL) override {
    if constexpr (std::is_constructible_v<Object, ClassDesc2&>)
      return new Object(*this);
    else
      return new Object;
  }
  const MCHAR* ClassName() override { return name; }
  SClass_ID SuperClassID() override { return superClass; }
  Class_ID ClassID() override { return id; }
  const MCHAR* Category() override { return ""; }

 private:
  const char* name;
  SClass_ID superClass;
  Class_ID id;
};

// The two class ids differ only in their second part, 1 and 2. The hex form of these ids and of
// the super class ids is matched in the scene tests' error messages.
static TestClassDesc<TestMtl> testMtlDesc("TestMtl", MATERIAL_CLASS_ID, Class_ID(0x7e570001, 1));
static TestClassDesc<TestTexmap> testTexmapDesc("TestTexmap", TEXMAP_CLASS_ID, Class_ID(0x7e570001, 2));
static const Color testDefaultColor(0.3f, 0.4f, 0.5f);
// Block 0 of testMtlDesc, held as reference 0 and shown in two maps. Defaults are
// testDefaultColor, amount 0.5 within 0 to 1, count 8 within 1 to 1000, and switch TRUE; the map
// has no default.
static ParamBlockDesc2 testBlockDesc(0, "Test parameters", 0, &testMtlDesc, P_AUTO_CONSTRUCT | P_AUTO_UI | P_MULTIMAP,
    0,         // reference number
    2,         // maps
    0, 0, 1, 0, 0, nullptr,
    4, 0, 2, 0, 0, nullptr,
    kColor, "color", TYPE_RGBA, P_ANIMATABLE, 0,
        p_default, &testDefaultColor, p_ui, 0, TYPE_COLORSWATCH, 100, p_end,
    kAmount, "amount", TYPE_FLOAT, P_ANIMATABLE, 0,
        p_default, 0.5f, p_range, 0.0f, 1.0f, p_ui, 0, TYPE_SPINNER, EDITTYPE_FLOAT, 101, 102, 0.1f, p_end,
    kCount, "count", TYPE_INT, 0, 0,
        p_default, 8, p_range, 1, 1000, p_ui, 0, TYPE_SPINNER, EDITTYPE_INT, 103, 104, 1.0f, p_end,
    kSwitch, "switch", TYPE_BOOL, 0, 0,
        p_default, TRUE, p_ui, 4, TYPE_SINGLECHECKBOX, 105, p_end,
    kMap, "map", TYPE_TEXMAP, 0, 0,
        p_subtexno, 0, p_ui, 4, TYPE_TEXMAPBUTTON, 106, p_end,
    p_end);

// Registers the test classes with the class directory for the life of a test.
struct RegisteredTestClasses {
  RegisteredTestClasses() {
    ClassDirectory::Instance().Add(&testMtlDesc);
    ClassDirectory::Instance().Add(&testTexmapDesc);
  }
  // Unregisters both classes. A test that removes a class must add it back, as the scene tests do,
  // so this removal finds it.
  ~RegisteredTestClasses() {
    ClassDirectory::Instance().Remove(&testMtlDesc);
    ClassDirectory::Instance().Remove(&testTexmapDesc);
  }
};

// Materials are destroyed through DeleteThis, as the host does.
using TestMtlPtr = std::unique_ptr<TestMtl, DeleteThisDeleter>;
// Create returns void*, cast here to TestMtl. The pointer's deleter destroys the material through
// DeleteThis.
inline TestMtlPtr NewTestMtl() { return TestMtlPtr(static_cast<TestMtl*>(testMtlDesc.Create(FALSE))); }
