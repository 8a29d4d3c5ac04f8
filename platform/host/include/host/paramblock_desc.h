// Parameter-block descriptors, built from the host's declaration format:
//
//   ParamBlockDesc2 desc(blockId, "internal name", localNameId, &classDesc, flags,
//       [refNumber]                                 -- with P_AUTO_CONSTRUCT
//       [mapCount, {mapId, dialogTemplate, titleId, testFlags, rollupFlags, dialogProc} * mapCount]
//                                                    -- with P_AUTO_UI and P_MULTIMAP
//       [dialogTemplate, titleId, testFlags, rollupFlags, dialogProc]   -- with P_AUTO_UI alone
//       per parameter: id, "scripting name", type, flags, localNameId, tagged values..., p_end,
//       p_end);                                     -- a second end tag ends the descriptor
//
// Tagged values: p_default value; p_range low, high; p_ui [mapId with P_MULTIMAP] controlType,
// control data; p_subtexno number; p_accessor accessor (a PBAccessor*); p_vals one int per list item (after
// p_ui: the value stored for each item, in place of its index); p_validator validator (a PBValidator*, which a
// node pick button asks); p_file_types stringId (after p_ui: the file types a file button's dialog offers);
// p_enabled onOff (after p_ui: whether the control is enabled when its roll-out opens); p_enable_ctrls count, one
// parameter id per control (after a check box's p_ui: the controls that its value switches on and off while its
// roll-out is open, and enables if it is on when the roll-out opens).
// Control data: spinner: editType, editId, spinnerId, scale (SPIN_AUTOSCALE: scaled to
// the value); check box, colour swatch, texture button, node pick button, file-open button: controlId; int list box: controlId,
// itemCount, one string id per item. Floats are written as floats (0.5f, 1.0f): an integer where a float belongs is refused,
// as is a declaration that does not end with its second end tag, an unknown tag or a duplicate id.
// A refused descriptor prints why, answers IsValid() false and builds no blocks.
//
// The arguments of one call are evaluated in an unspecified order: a control-id counter advanced
// inside the list needs brace initialisation (desc{...}), which evaluates left to right.
#pragma once

#include "host/color.h"
#include "host/declaration_args.h"
#include "host/host_types.h"
#include "host/point3.h"

#include <string>
#include <vector>

class ClassDesc2;
class ParamMap2UserDlgProc;
class ReferenceMaker;
class Interval;

class INode;

// A value as an accessor or validator sees it: a float, an int, the point or colour itself, or a node.
union PB2Value {
  float f;
  int i;
  Point3* p;
  INode* node;
};

// A parameter's accessor: the block hands it each value it reads (Get may replace it) and each value it is about to
// store (Set may replace it). A transient parameter lives in its accessor alone.
//   Get(value, owner, id, tabIndex, t, valid) and Set(value, owner, id, tabIndex, t); owner is the block's owner.
class PBAccessor {
 public:
  virtual ~PBAccessor() = default;
  virtual void Get(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue, Interval&) {}
  virtual void Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) {}
};

// Tells which values a parameter's picker accepts (a node pick button asks it for every node offered).
class PBValidator {
 public:
  virtual ~PBValidator() = default;
  virtual BOOL Validate(PB2Value& value) = 0;
};

// Block flags.
#define P_AUTO_CONSTRUCT 0x0002
#define P_AUTO_UI 0x0004
#define P_MULTIMAP 0x0020

// Parameter flags. A transient parameter is never saved with the block: its accessor keeps its value.
#define P_ANIMATABLE 0x0001
#define P_TRANSIENT 0x0008
// A parameter kept with the scene that scripts and roll-outs do not show.
#define P_INVISIBLE 0x0020

enum ParamType2 {
  TYPE_FLOAT = 0,
  TYPE_INT = 1,
  TYPE_RGBA = 2,
  TYPE_POINT3 = 3,
  TYPE_BOOL = 4,
  TYPE_ANGLE = 5,
  TYPE_PCNT_FRAC = 6,
  TYPE_WORLD = 7,
  TYPE_STRING = 8,
  TYPE_FILENAME = 9,
  TYPE_TEXMAP = 15,
  TYPE_INODE = 17,
  TYPE_VALUE = 44,           // a scripting value (function publishing)
  TYPE_INODE_TAB_BV = 0x811, // a node table by value (function publishing)
};

enum ParamTag : unsigned int {
  p_default = 0xC0000000u,
  p_range = 0xC0000002u,
  p_ui = 0xC0000003u,
  p_subtexno = 0xC0000008u,
  p_vals = 0xC0000010u,
  p_validator = 0xC0000012u,
  p_accessor = 0xC0000013u,
  p_file_types = 0xC0000014u,
  p_enabled = 0xC0000015u,
  p_enable_ctrls = 0xC0000016u,
  p_end = 0xC0000400u,
};

enum ControlType2 {
  TYPE_SPINNER = 0,
  TYPE_SINGLECHECKBOX = 2,
  TYPE_COLORSWATCH = 4,
  TYPE_PICKNODEBUTTON = 7,
  TYPE_TEXMAPBUTTON = 8,
  TYPE_INTLISTBOX = 13,
  TYPE_FILEOPENBUTTON = 15,
};
#define TYPE_SINGLECHEKBOX TYPE_SINGLECHECKBOX

// A world-unit spinner shows its value in the scene's units.
enum EditSpinnerType { EDITTYPE_INT = 0, EDITTYPE_FLOAT = 1, EDITTYPE_UNIVERSE = 2 };
// A spinner scale that follows the value instead of a fixed step.
#define SPIN_AUTOSCALE 0.0f

// Which value kind a parameter type stores.
enum class ParamStorage { Float, Int, Point3, String, Texmap, Node };
ParamStorage StorageOf(ParamType2 type);
bool IsKnownParamType(int type);

// One parameter value of any stored kind.
struct ParamValue {
  float f = 0.0f;
  int i = 0;
  Point3 p;
  std::string s;
};

// A roll-out of the block: one map of its multi-map user interface.
struct ParamMapDesc {
  MapID id = 0;
  int dialogTemplate = 0;
  int title = 0;  // string resource id
  int testFlags = 0;
  int rollupFlags = 0;
  ParamMap2UserDlgProc* dialogProc = nullptr;
};

// A parameter's user-interface entry.
struct ParamUIDesc {
  MapID mapId = 0;
  ControlType2 controlType = TYPE_SPINNER;
  int editType = EDITTYPE_FLOAT;  // spinners
  float scale = 0.0f;             // spinners
  std::vector<int> controlIds;    // spinner: edit, then spinner control
  std::vector<int> itemStrings;   // list boxes: one string resource id per item
  std::vector<int> itemValues;    // list boxes with p_vals: the value stored for each item
  int fileTypes = 0;              // file buttons with p_file_types: the string of the dialog's file types
  std::string initFile;           // file buttons: where the dialog opens (empty: the host's own folder)
  bool enabledAtFirst = true;     // p_enabled: the control's state when its roll-out opens
  std::vector<ParamID> switchedControls;  // check boxes with p_enable_ctrls: the parameters whose controls follow
};

struct ParamDef {
  ParamID id = 0;
  std::string internalName;
  ParamType2 type = TYPE_FLOAT;
  int flags = 0;
  int localName = 0;
  bool hasDefault = false;
  ParamValue defaultValue;
  bool hasRange = false;
  ParamValue rangeLow;
  ParamValue rangeHigh;
  bool hasUI = false;
  ParamUIDesc ui;
  int subTexNo = -1;
  PBAccessor* accessor = nullptr;  // not owned
  PBValidator* validator = nullptr;  // not owned
};

class ParamBlockDesc2 {
 public:
  template <typename... Args>
  ParamBlockDesc2(BlockID id, const char* internalName, int localName, ClassDesc2* owner, int flags,
                  Args... args)
      : ParamBlockDesc2(id, internalName, localName, owner, flags, {ToDeclarationArg(args)...}) {}
  ParamBlockDesc2(BlockID id, const char* internalName, int localName, ClassDesc2* owner, int flags,
                  const std::vector<DeclarationArg>& args);
  ~ParamBlockDesc2();
  ParamBlockDesc2(const ParamBlockDesc2&) = delete;
  ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

  BlockID ID = 0;
  std::string int_name;
  int local_name = 0;
  ClassDesc2* cd = nullptr;
  int flags = 0;
  int ref_no = 0;

  bool IsValid() const { return valid; }
  const std::string& Error() const { return error; }

  int Count() const { return static_cast<int>(params.size()); }
  int IDtoIndex(ParamID id) const;  // -1 when there is no such parameter
  ParamID IndextoID(int index) const;
  const ParamDef* GetParamDef(ParamID id) const;
  const ParamDef& GetParamDefByIndex(int index) const { return params.at(static_cast<size_t>(index)); }
  // Where the dialog of parameter `id`'s file button opens from now on; ignored for a parameter without one.
  void SetInitFile(ParamID id, const char* path);
  int NumMaps() const { return static_cast<int>(maps.size()); }
  const ParamMapDesc& GetMapDesc(int index) const { return maps.at(static_cast<size_t>(index)); }
  const ParamMapDesc* FindMap(MapID id) const;
  // The user dialog procedure of map `id`'s roll-outs (not owned by the descriptor); ignored for a map it lacks.
  void SetUserDlgProc(MapID id, ParamMap2UserDlgProc* proc);
  ParamMap2UserDlgProc* GetUserDlgProc(MapID id = 0) const;

 private:
  class Parser;
  ParamDef ParseParam(Parser& in);
  void ParseValue(Parser& in, ParamStorage storage, ParamValue& value, const std::string& what);
  void ParseUI(Parser& in, ParamDef& def, const std::string& name);
  void Refuse(const std::string& why);

  std::vector<ParamMapDesc> maps;
  std::vector<ParamDef> params;
  bool valid = false;
  std::string error;
};
