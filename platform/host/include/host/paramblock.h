// Parameter blocks: the typed values of a descriptor's parameters, owned as a reference target.
#pragma once

#include "host/color.h"
#include "host/paramblock_desc.h"
#include "host/point3.h"
#include "host/reference.h"

class Control;
class IParamMap2;
class Texmap;
class INode;

class IParamBlock2 : public ReferenceTarget {
 public:
  virtual BlockID ID() = 0;
  virtual ParamBlockDesc2* GetDesc() = 0;
  virtual ReferenceMaker* GetOwner() = 0;
  // The id of the parameter whose change was notified last; -1 after a change of the whole block.
  virtual ParamID LastNotifyParamID() = 0;

  // Reads a value at time t and narrows `valid` by the value's validity. FALSE (valid unchanged)
  // when there is no such parameter or it holds another kind of value. Colours and points read the
  // same three floats; bools read as ints.
  virtual BOOL GetValue(ParamID id, TimeValue t, float& value, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, int& value, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Color& value, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Point3& value, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Texmap*& value, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& value, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, INode*& value, Interval& valid, int tabIndex = 0) = 0;

  // Writes a value (numbers clamped to the parameter's range) and sends the change message
  // REFMSG_CHANGE to the block's dependents, with LastNotifyParamID answering `id`.
  virtual BOOL SetValue(ParamID id, TimeValue t, float value, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, int value, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const Color& value, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const Point3& value, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, Texmap* value, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const MCHAR* value, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, INode* value, int tabIndex = 0) = 0;

  // Shorthands answering the value (zero, black or null when it cannot be read).
  float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
  int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
  const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);
  INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);

  // The controller that gives an animatable number its value, null when none is assigned (a constant or keyed
  // value is held by the block itself).
  virtual Control* GetControllerByID(ParamID id, int tabIndex = 0) = 0;
  // Assigns a controller (null: none) as the block's reference of the parameter; with preserveAnim the
  // controller takes the parameter's present value first. FALSE for a parameter that is not an animatable number
  // or a controller that would reference the block; sends the change message.
  virtual BOOL SetControllerByID(ParamID id, int tabIndex, Control* control, BOOL preserveAnim = TRUE) = 0;

  // Restores defaults (every parameter, or one) and sends one change message.
  virtual void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE) = 0;
  virtual void Reset(ParamID id, int tabIndex = -1, BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE) = 0;

  // The open parameter map (roll-out) of a map id, null when none is open.
  virtual IParamMap2* GetMap(MapID mapId = 0) = 0;
  virtual void SetMap(IParamMap2* map, MapID mapId = 0) = 0;

  // A second scripting name of a parameter of this block (not saved: the owner defines it on each new block).
  virtual void DefineParamAlias(const MCHAR* alias, ParamID id, int tabIndex = -1) = 0;
  // The parameter of an alias; -1 when the block has no such alias.
  virtual ParamID FindParamAlias(const MCHAR* alias) = 0;
};

// A new block of the descriptor with default values; `owner` is the object it is made for.
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);

// The scene loader's side: a block saved by IParamBlock2::Save, made for its descriptor (found through
// the class directory) and loaded; null when the data is damaged or the descriptor is unknown.
IParamBlock2* LoadParameterBlock2(ILoad* load, ReferenceMaker* owner);
// The same, also answering the class the saved block belongs to (zero ids when its record is damaged), so that a
// loader can name a class that is missing.
IParamBlock2* LoadParameterBlock2(ILoad* load, ReferenceMaker* owner, SClass_ID& ownerSuperClassId,
                                  Class_ID& ownerClassId);
