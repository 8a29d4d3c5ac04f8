// The host's core interface: the current time, the frame rate, the current renderer, and the interfaces the
// host publishes by Interface_ID.
#pragma once

#include "host/class_id.h"
#include "host/interfaces.h"
#include "host/reference.h"

class ExclList;
class INode;
class NameTab;
class Texmap;

#define TIME_TICKSPERSEC 4800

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
};

Interface* GetCOREInterface();
// The host interface with this id, null when the host has none.
FPInterface* GetCOREInterface(Interface_ID id);

// Frames per second of the scene, and ticks per frame.
int GetFrameRate();
int GetTicksPerFrame();
