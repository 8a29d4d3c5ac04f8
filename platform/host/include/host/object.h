// Scene objects: what a node holds. An object evaluates to an object state at a time; geometric objects give
// the renderer a mesh, cameras and lights derive from `Object` in their own headers.
#pragma once

#include "host/box3.h"
#include "host/interval.h"
#include "host/mstr.h"
#include "host/reference.h"

class CreateMouseCallBack;
class IObjParam;
class INode;
class IPoint2;
class Mesh;
class Object;
class ViewExp;

// Super class id of geometric objects.
#define GEOMOBJECT_CLASS_ID 0x00000010

// The result of evaluating an object at a time.
class ObjectState {
 public:
  ObjectState() = default;
  explicit ObjectState(Object* object) : obj(object) {}
  Object* obj = nullptr;
};

// The view a render mesh is made for.
class View {
 public:
  virtual ~View() = default;
};

// Whatever a node can hold: its viewport presence and its command-panel editing.
class BaseObject : public ReferenceTarget {
 public:
  virtual void BeginEditParams(IObjParam*, ULONG /*flags*/, Animatable* /*prev*/) {}
  virtual void EndEditParams(IObjParam*, ULONG /*flags*/, Animatable* /*next*/) {}
  // Draws the object into the viewport; answers 0.
  virtual int Display(TimeValue, INode*, ViewExp*, int /*flags*/) { return 0; }
  // Nonzero when the object lies in the hit region given by type, crossing and point.
  virtual int HitTest(TimeValue, INode*, int /*type*/, int /*crossing*/, int /*flags*/, IPoint2*, ViewExp*) {
    return 0;
  }
  // The name the command panel shows for the object.
  virtual const MCHAR* GetObjectName() { return ""; }
  virtual void SetExtendedDisplay(int) {}
  virtual void GetWorldBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }
  virtual void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }
  virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
  virtual int UsesWireColor() { return 1; }
  virtual int DoOwnSelectHilite() { return 0; }
  // Releases what GetInterface handed out, for the ids that hand out something to release.
  virtual void ReleaseInterface(ULONG, void*) {}
};

class Object : public BaseObject {
 public:
  virtual ObjectState Eval(TimeValue t) = 0;
  virtual Interval ObjectValidity(TimeValue) { return FOREVER; }
  virtual int CanConvertToType(Class_ID) { return 0; }
  virtual Object* ConvertToType(TimeValue, Class_ID) { return nullptr; }
  virtual void InitNodeName(MSTR& name) { name = ""; }
  // The object under the modifiers: the stand-in has none, so the object itself.
  virtual Object* FindBaseObject() { return this; }
  // The box of the object's points, taken through tm when one is given.
  virtual void GetDeformBBox(TimeValue, Box3& box, Matrix3* /*tm*/ = nullptr, BOOL /*useSel*/ = FALSE) {
    box.Init();
  }
};

// A scene object that can give the renderer a triangle mesh in its own object space.
class GeomObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  virtual Mesh* GetRenderMesh(TimeValue t, INode* node, View& view, BOOL& needDelete) = 0;
};
