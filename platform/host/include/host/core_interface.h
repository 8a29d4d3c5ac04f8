// The host's core interface: the current time, the frame rate, the current renderer, and the interfaces the
// host publishes by Interface_ID.
#pragma once

#include "host/class_id.h"
#include "host/interfaces.h"
#include "host/reference.h"

class CommandMode;
class ExclList;
class INode;
class IPoint2;
class Matrix3;
class NameTab;
class Object;
class Texmap;
class ViewExp;

#define TIME_TICKSPERSEC 4800
// Hide-by-category bits.
#define HIDE_LIGHTS 0x0010
// The host's own target object, the node a light or camera looks at.
#define TARGET_CLASS_ID 0x00001020

// A renderer as the host knows it.
class Renderer : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return RENDERER_CLASS_ID; }
};

class Interface {
 public:
  virtual ~Interface() = default;
  virtual TimeValue GetTime() = 0;
  virtual void SetTime(TimeValue t) = 0;
  // The renderer that production renders go to; null when none is chosen.
  virtual Renderer* GetCurrentRenderer() = 0;
  // Makes the list the scene's nodes of the table's names (names of no node are dropped), of the table's kind.
  virtual void ConvertNameTabToExclList(const NameTab* names, ExclList& list) = 0;
  // The scene's root: every node of the scene is one of its descendants.
  virtual INode* GetRootNode() = 0;
  // The environment slot: the map it holds (referenced by the scene, released when replaced) and whether rendering
  // uses it.
  virtual Texmap* GetEnvironmentMap() = 0;
  virtual void SetEnvironmentMap(Texmap* map) = 0;
  virtual BOOL GetUseEnvironmentMap() = 0;
  virtual void SetUseEnvironmentMap(BOOL onOff) = 0;
  // A new object of a class the host knows; null when no library offers it.
  virtual void* CreateInstance(SClass_ID superClassId, Class_ID classId) = 0;
  // The host's main window, owner of its message boxes.
  virtual HWND GetMAXHWnd() = 0;

  // The command-mode stack: the mode on top gets the viewports' mouse. Pushing a mode enters it (the one below
  // exits); removing one exits it and enters the one below when it was on top.
  virtual void PushCommandMode(CommandMode* mode) = 0;
  virtual void RemoveMode(CommandMode* mode) = 0;
  // The mode on top; null when the stack is empty.
  virtual CommandMode* GetCommandMode() = 0;
  // The viewport of a window, taken for the time of one use and released after it.
  virtual ViewExp* GetViewport(HWND hwnd) = 0;
  virtual void ReleaseViewport(ViewExp* vpt) = 0;
  // Makes the window's viewport the active one; TRUE when the active viewport changed.
  virtual BOOL SetActiveViewport(HWND hwnd) = 0;
  // Whether the active view sees the construction plane edge-on (no point can be placed on it).
  virtual BOOL IsCPEdgeOnInView() = 0;
  // The grid objects are created on: followed while the mouse moves, kept at a click, released after.
  virtual void TrackImplicitGrid(IPoint2 m) = 0;
  virtual void CommitImplicitGrid(IPoint2 m, int mouseFlags) = 0;
  virtual void ReleaseImplicitGrid() = 0;
  // The categories of objects the viewports hide.
  virtual DWORD GetHideByCategoryFlags() = 0;
  virtual void SetHideByCategoryFlags(DWORD flags) = 0;
  // A new node of the scene (a child of its root) showing the object, which it owns from now on; named after the
  // object's default node name with a number that makes the name unique. Under an open hold, cancelling the hold
  // deletes the node again.
  virtual INode* CreateObjectNode(Object* object) = 0;
  // Deletes a node CreateObjectNode made, and its object; nothing for other nodes.
  virtual void DeleteNode(INode* node) = 0;
  // Selects the node, after clearing the scene's selection when clearSelection is set.
  virtual void SelectNode(INode* node, int clearSelection = 1) = 0;
  // Makes the node look at the target node.
  virtual void BindToTarget(INode* node, INode* target) = 0;
  // Tells the scene that the node is a light.
  virtual void AddLightToScene(INode* node) = 0;
  virtual void RedrawViews(TimeValue t) = 0;
  // The include/exclude dialog on a light's list, with or without the shadow choice; IDOK when it was accepted.
  virtual int DoExclusionListDialog(ExclList* list, BOOL doShadows = TRUE) = 0;
  // Sets the node's transform from one relative to the construction plane.
  virtual void SetNodeTMRelConstPlane(INode* node, Matrix3& tm) = 0;
};

// The core interface as the command panel's roll-outs know it.
class IObjParam : public Interface {};

Interface* GetCOREInterface();
// The host interface with this id, null when the host has none.
FPInterface* GetCOREInterface(Interface_ID id);

// Frames per second of the scene.
int GetFrameRate();
