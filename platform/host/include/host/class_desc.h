// Class descriptors: how the host learns of a plug-in class and creates its instances.
#pragma once

#include "host/class_id.h"
#include "host/heap.h"
#include "host/host_types.h"
#include "host/mstr.h"

#include <vector>

class Animatable;
class BaseInterface;
class Interface;
class IAutoEParamDlg;
class IAutoMParamDlg;
class IObjParam;
class IParamMap2;
class IMtlParams;
class IRendParams;
class ParamBlockDesc2;
class ReferenceMaker;
class ReferenceTarget;

class ClassDesc : public MaxHeapOperators {
 public:
  ClassDesc() = default;
  ClassDesc(const ClassDesc&) = delete;
  ClassDesc& operator=(const ClassDesc&) = delete;
  virtual ~ClassDesc() = default;

  virtual int IsPublic() = 0;
  // A new instance; `loading` tells that it is made to be loaded from a scene file.
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual const MCHAR* ClassName() = 0;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const MCHAR* Category() = 0;
  virtual const MCHAR* InternalName() { return nullptr; }
  virtual HINSTANCE HInstance() { return nullptr; }
  // Creation with the mouse: a class that runs its own creation answers TRUE to both.
  virtual int BeginCreate(Interface*) { return 0; }
  virtual int EndCreate(Interface*) { return 0; }

  // The interfaces registered with this descriptor as owner (FPInterfaceDesc::LoadDescriptor).
  virtual BaseInterface* GetInterface(Interface_ID id);

  virtual int NumParamBlockDescs() { return 0; }
  virtual ParamBlockDesc2* GetParamBlockDesc(int) { return nullptr; }
  virtual ParamBlockDesc2* GetParamBlockDescByID(BlockID) { return nullptr; }
  virtual void AddParamBlockDesc(ParamBlockDesc2*) {}
  virtual void RemoveParamBlockDesc(ParamBlockDesc2*) {}
  virtual void MakeAutoParamBlocks(ReferenceMaker*) {}
};

// A class descriptor that keeps the class's parameter-block descriptors and builds its blocks.
class ClassDesc2 : public ClassDesc {
 public:
  int NumParamBlockDescs() override { return static_cast<int>(blockDescs.size()); }
  ParamBlockDesc2* GetParamBlockDesc(int i) override;
  ParamBlockDesc2* GetParamBlockDescByID(BlockID id) override;
  void AddParamBlockDesc(ParamBlockDesc2* desc) override;
  void RemoveParamBlockDesc(ParamBlockDesc2* desc) override;
  // Builds a block for every automatically constructed descriptor and installs it as the owner's
  // reference given by the descriptor. A refused (invalid) descriptor builds no block.
  void MakeAutoParamBlocks(ReferenceMaker* owner) override;
  // Restores every parameter of the object's automatic blocks to its default.
  virtual void Reset(ReferenceTarget* object, BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);
  // The automatic parameter dialog of `object`: a roll-out for each map of each automatic-UI descriptor whose block
  // the object holds, on the map's dialog resource and titled by the map's title string.
  virtual IAutoMParamDlg* CreateParamDlgs(HWND editor, IMtlParams* materialParams, ReferenceTarget* object);
  // The same roll-outs for the render dialog (of an exposure control, say); null when the object has none.
  // DeleteThis on the answer closes them.
  virtual IAutoEParamDlg* CreateParamDialog(IRendParams* ip, ReferenceTarget* object);
  // Refreshes the open roll-outs showing parameter `id`; recorded (HostControl::InvalidateUICalls).
  virtual void InvalidateUI(ParamBlockDesc2* desc, ParamID id = -1, int tabIndex = -1);
  // The command panel's roll-outs of an object being edited: one for each map of each automatic-UI descriptor
  // whose block the object holds, with the map's user dialog procedure. Ending the edit closes them and, as the
  // host does, deletes the user dialog procedures they were built on.
  virtual void BeginEditParams(IObjParam* ip, ReferenceMaker* object, ULONG flags, Animatable* prev);
  virtual void EndEditParams(IObjParam* ip, ReferenceMaker* object, ULONG flags, Animatable* next);

 private:
  std::vector<ParamBlockDesc2*> blockDescs;
  std::vector<IParamMap2*> editMaps;
};
