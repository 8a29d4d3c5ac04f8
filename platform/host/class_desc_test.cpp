/*
 * Tests class descriptors and the class directory. A descriptor whose mix-in loads an interface
 * descriptor is found through GetInterface, through the typed getter and through the registry, and
 * its registration lasts exactly as long as the descriptor. An interface whose function list holds
 * more than the end tag, or lacks the end tag, is refused and registered nowhere. Automatic
 * parameter blocks are installed as the owner's references. The directory refuses a second class
 * with the same super class and class IDs, and the super class counts as part of a class's
 * identity.
 */
#include "host/class_desc.h"

#include "host/mtl_render_compat.h"
#include "hostsdk_control.h"
#include "test_classes.h"

#include <gtest/gtest.h>

namespace {

// A descriptor with the renderer-compatibility mix-in, registered as the material descriptors do.
class CompatibleDesc : public TestClassDesc<TestMtl>, public IMtlRender_Compatibility_MtlBase {
 public:
  CompatibleDesc() : TestClassDesc<TestMtl>("Compatible", MATERIAL_CLASS_ID, Class_ID(0x7e570004, 1)) {
    // The interface descriptor is loaded in the constructor with a function list made of nothing
    // but the end tag, which is the only form that loads.
    LoadDescriptor(IMTLRENDER_COMPATIBILITY_MTLBASE_INTERFACEID, "IMtlRender_Compability_MtlBase", 0, this, 0, p_end);
  }
  bool IsCompatibleWithRenderer(ClassDesc& renderer) override {
    // Reports compatibility with exactly one renderer class ID and with no other.
    return renderer.ClassID() == Class_ID(0x73bab286, 0x77f8fd0c);
  }
  bool GetCustomMtlBrowserIcon(HIMAGELIST&, int&, int&, int&) override { return false; }
};

TEST(ClassDesc, FindsTheInterfacesItsMixInsRegistered) {
  CompatibleDesc desc;
  EXPECT_TRUE(desc.IsLoaded());
  EXPECT_STREQ(desc.InterfaceName().data(), "IMtlRender_Compability_MtlBase");
  ClassDesc& asClassDesc = desc;
  IMtlRender_Compatibility_MtlBase* compat = Get_IMtlRender_Compability_MtlBase(asClassDesc);
  EXPECT_EQ(compat, static_cast<IMtlRender_Compatibility_MtlBase*>(&desc));
  EXPECT_EQ(FindRegisteredInterface(IMTLRENDER_COMPATIBILITY_MTLBASE_INTERFACEID, &asClassDesc), compat);
  // An interface ID that nothing registered gives null rather than some other interface.
  EXPECT_EQ(asClassDesc.GetInterface(Interface_ID(1, 2)), nullptr);
  // A descriptor without the mix-in answers nothing.
  EXPECT_EQ(Get_IMtlRender_Compability_MtlBase(testMtlDesc), nullptr);
}

TEST(ClassDesc, AnInterfaceLeavesTheRegistryWithItsDescriptor) {
  const size_t before = RegisteredInterfaces().size();
  {
    CompatibleDesc desc;
    // Constructing the descriptor adds exactly one registry entry, and leaving the scope destroys
    // it and removes that entry again.
    EXPECT_EQ(RegisteredInterfaces().size(), before + 1);
  }
  EXPECT_EQ(RegisteredInterfaces().size(), before);
}

TEST(FPInterfaceDesc, RefusesAFunctionListThatIsNotJustTheEndTag) {
  struct Published : FPStaticInterface {};
  Published withFunctions;
  // A function entry ahead of the end tag makes the load fail.
  withFunctions.LoadDescriptor(Interface_ID(5, 6), "WithFunctions", 0, nullptr, 0, 1, "function", p_end);
  EXPECT_FALSE(withFunctions.IsLoaded());
  Published unterminated;
  // A list with no end tag at all fails as well.
  unterminated.LoadDescriptor(Interface_ID(5, 7), "Unterminated", 0, nullptr, 0);
  EXPECT_FALSE(unterminated.IsLoaded());
  // The refused descriptor left no entry behind, so a lookup by its ID finds nothing.
  EXPECT_EQ(FindRegisteredInterface(Interface_ID(5, 6), nullptr), nullptr);
}

TEST(ClassDesc2, MakeAutoParamBlocksInstallsTheBlockAsItsReference) {
  TestMtlPtr mtl = NewTestMtl();
  ASSERT_NE(mtl->pblock, nullptr);
  EXPECT_EQ(mtl->GetReference(testBlockDesc.ref_no), mtl->pblock);
  // The installed block has exactly one dependent, the material that holds it as a reference.
  EXPECT_EQ(mtl->pblock->NumDependents(), 1);
  EXPECT_EQ(testMtlDesc.NumParamBlockDescs(), 1);
  EXPECT_EQ(testMtlDesc.GetParamBlockDesc(0), &testBlockDesc);
  EXPECT_EQ(testMtlDesc.GetParamBlockDesc(1), nullptr);
  // No block descriptor has ID 3, so the lookup by ID gives null.
  EXPECT_EQ(testMtlDesc.GetParamBlockDescByID(3), nullptr);
}

TEST(ClassDirectory, RefusesASecondClassWithTheSameIds) {
  TestClassDesc<TestMtl> twin("Twin", MATERIAL_CLASS_ID, testMtlDesc.ClassID());
  RegisteredTestClasses classes;
  // The twin repeats testMtlDesc's super class and class IDs, so Add refuses it, and Find still
  // returns the original descriptor.
  EXPECT_FALSE(ClassDirectory::Instance().Add(&twin));
  EXPECT_EQ(ClassDirectory::Instance().Find(MATERIAL_CLASS_ID, testMtlDesc.ClassID()), &testMtlDesc);
  EXPECT_EQ(ClassDirectory::Instance().Find(TEXMAP_CLASS_ID, testMtlDesc.ClassID()), nullptr)
      << "the super class is part of the identity";
}

}  // namespace
