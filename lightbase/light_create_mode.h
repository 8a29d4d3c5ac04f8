// The creation of target lights with the mouse: a click makes the light and its target at the clicked point, the
// drag places the target, the release finishes the light. The light class's descriptor pushes the mode on the
// host's command-mode stack when creation begins and removes it when creation ends.
#pragma once

#include <hostsdk.h>

#include "host/command_mode.h"
#include "lightbase/kelo_light.h"

namespace KUtils {

class LightCreateMode : public CommandMode, public MouseCallBack {
 public:
  // The id the host knows this mode by, and the most points one creation takes.
  static constexpr int modeId = 116608, maxPoints = 1000;
  // A release closer than this many whole pixels to the click creates nothing.
  static constexpr int minDragPixels = 2;

  // The class descriptor's create-begin and create-end entries.
  int begin(Interface* ip);
  void end(Interface* ip);

  int Class() override { return CREATE_COMMAND; }
  int ID() override { return modeId; }
  MouseCallBack* MouseProc(int* numPoints) override;
  ChangeForegroundCallback* ChangeFGProc() override { return CHANGE_FG_SELECTED; }
  BOOL ChangeFG(CommandMode* oldMode) override { return oldMode->ChangeFGProc() != CHANGE_FG_SELECTED; }
  // Entering makes the light the next click places; leaving without creating it deletes it.
  void EnterMode() override { makeNewLight(); }
  void ExitMode() override;

  int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;

  // The light being created or last created; null outside the mode.
  KeloLight* light() const { return light_; }

 protected:
  virtual KeloLight* newLight() = 0;
  // The undo step's name.
  virtual const char* undoLabel() = 0;
  // Whether the light gets a target (read when its first point is placed).
  virtual bool wantsTarget(KeloLight*) { return true; }
  // Runs after each finished creation, before the undo step is accepted.
  virtual void created(KeloLight*) {}

 private:
  int firstPoint(HWND hwnd, ViewExp* vpt, IPoint2 m);
  int release(ViewExp* vpt, IPoint2 m);
  // Moves the target to the snapped mouse point.
  void placeTarget(ViewExp* vpt, IPoint2 m);
  void makeNewLight();
  // Forgets the light and the nodes of the creation.
  void forget();
  // Deletes the light unless a node holds it, and forgets the creation.
  void dropLight();
  // Ends the pending light's parameter editing.
  void endEditing();
  // Undoes the creation in progress (this mode's hold only) and forgets its nodes; a light no node holds is deleted.
  void cancelCreation();
  void abort();

  Interface* ip_ = nullptr;
  IPoint2 first_;
  Matrix3 placement_;
  KeloLight* light_ = nullptr;  // owned by the mode until a node holds it
  INode* lightNode_ = nullptr;
  Object* targetObject_ = nullptr;
  INode* targetNode_ = nullptr;
  int holdBegun_ = 0;
};

}  // namespace KUtils
