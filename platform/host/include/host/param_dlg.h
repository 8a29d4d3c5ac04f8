// The material editor's parameter dialog of one material or texture, and the editor's own services.
#pragma once

#include "host/class_id.h"
#include "host/heap.h"
#include "host/host_types.h"

class ReferenceTarget;
class MtlBase;

// The material editor as seen by a material's dialog. This headless host has no editor window; it
// only passes the object along.
class IMtlParams {
 public:
  virtual ~IMtlParams() = default;
  virtual TimeValue GetTime() { return 0; }
};

class ParamDlg : public MaxHeapOperators {
 public:
  virtual ~ParamDlg() = default;
  virtual Class_ID ClassID() = 0;
  virtual void SetThing(ReferenceTarget* thing) = 0;
  virtual ReferenceTarget* GetThing() = 0;
  virtual void SetTime(TimeValue t) = 0;
  virtual void ReloadDialog() = 0;
  virtual void DeleteThis() = 0;
  virtual void ActivateDlg(BOOL onOff) = 0;
  virtual int FindSubTexFromHWND(HWND) { return -1; }
  virtual int FindSubMtlFromHWND(HWND) { return -1; }
  // A command the host sends the dialog; a command the dialog does not carry out answers 0.
  virtual int Execute(int /*command*/) { return 0; }
};

// A parameter dialog the host builds from a class's block descriptors (ClassDesc2::CreateParamDlgs).
class IAutoMParamDlg : public ParamDlg {};
