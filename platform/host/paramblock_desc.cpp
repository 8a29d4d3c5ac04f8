// Parsing of the parameter-block declaration format.
#include "host/class_desc.h"
#include "host/paramblock_desc.h"

#include <cstdio>
#include <stdexcept>

// Storage kind used to read a parameter's values; angle, percent-fraction, world and any type not
// listed fall to Float. ParseParam checks IsKnownParamType before calling this, so an unknown type
// never reaches the default case.
ParamStorage StorageOf(ParamType2 type) {
  switch (type) {
    case TYPE_INT:
    case TYPE_BOOL:
      return ParamStorage::Int;
    case TYPE_RGBA:
    case TYPE_POINT3:
      return ParamStorage::Point3;
    case TYPE_STRING:
    case TYPE_FILENAME:
      return ParamStorage::String;
    case TYPE_TEXMAP:
      return ParamStorage::Texmap;
    case TYPE_INODE:
      return ParamStorage::Node;
    default:
      return ParamStorage::Float;
  }
}

// Exactly these twelve types are accepted; ParseParam refuses any other number before casting it
// to ParamType2.
bool IsKnownParamType(int type) {
  switch (type) {
    case TYPE_FLOAT:
    case TYPE_INT:
    case TYPE_RGBA:
    case TYPE_POINT3:
    case TYPE_BOOL:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_STRING:
    case TYPE_FILENAME:
    case TYPE_TEXMAP:
    case TYPE_INODE:
      return true;
    default:
      return false;
  }
}

namespace {

// A refusal carries its reason out of the parser.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Only an Integer-kind argument can be a tag, so a float or string argument never ends a list,
// whatever its value.
bool isTag(const DeclarationArg& arg, ParamTag tag) {
  return arg.kind == DeclarationArg::Integer && arg.word() == static_cast<std::uint32_t>(tag);
}

}  // namespace

// Reads the argument list front to back; every read checks that the list goes on and that the
// argument has the kind the format puts there.
class ParamBlockDesc2::Parser {
 public:
  // Holds a reference, so the argument vector must outlive the parser; the constructor builds one
  // on its stack for the whole parse.
  explicit Parser(const std::vector<DeclarationArg>& args) : args(args) {}

  bool atEnd() const { return next >= args.size(); }
  // Every read comes through here, so running off the end is always reported as a possibly missing
  // end tag.
  const DeclarationArg& peek(const char* what) const {
    if (atEnd()) throw Refusal(std::string("the declaration ends before ") + what + " (is an end tag missing?)");
    return args[next];
  }
  // The index is advanced after the check, so where() called after a failed kind test names the
  // argument just taken.
  const DeclarationArg& take(const char* what) {
    const DeclarationArg& arg = peek(what);
    ++next;
    return arg;
  }
  int integer(const char* what) {
    const DeclarationArg& arg = take(what);
    if (arg.kind != DeclarationArg::Integer) throw Refusal(std::string(what) + " must be an integer" + where());
    return static_cast<int>(arg.integer);
  }
  // Only a Float-kind argument passes, so an integer literal such as 1 is refused even where the
  // value would fit; declarations must write 1.0f.
  float real(const char* what) {
    const DeclarationArg& arg = take(what);
    if (arg.kind != DeclarationArg::Float)
      throw Refusal(std::string(what) + " must be written as a float (for example 1.0f)" + where());
    return static_cast<float>(arg.real);
  }
  const char* text(const char* what) {
    const DeclarationArg& arg = take(what);
    if (arg.kind != DeclarationArg::String || arg.text == nullptr)
      throw Refusal(std::string(what) + " must be a string" + where());
    return arg.text;
  }
  ParamMap2UserDlgProc* dialogProc() {
    const DeclarationArg& arg = take("the dialog procedure");
    // A null pointer is accepted before the kind test, so a nullptr argument means the map has no
    // dialog procedure.
    if (arg.isNullPointer()) return nullptr;
    if (arg.kind != DeclarationArg::Pointer) throw Refusal("the dialog procedure must be a pointer" + where());
    return static_cast<ParamMap2UserDlgProc*>(const_cast<void*>(arg.pointer));
  }
  Point3 point(const char* what) {
    const DeclarationArg& arg = take(what);
    if ((arg.kind != DeclarationArg::ColorPointer && arg.kind != DeclarationArg::Point3Pointer) ||
        arg.pointer == nullptr)
      throw Refusal(std::string(what) + " must point to a colour or a point" + where());
    // A colour's r, g and b become the point's x, y and z.
    if (arg.kind == DeclarationArg::ColorPointer) {
      const Color& c = *static_cast<const Color*>(arg.pointer);
      return Point3(c.r, c.g, c.b);
    }
    return *static_cast<const Point3*>(arg.pointer);
  }
  // next already counts the argument just taken, so the first argument after the flags is reported
  // as argument 1.
  std::string where() const { return " (argument " + std::to_string(next) + " after the flags)"; }

 private:
  const std::vector<DeclarationArg>& args;
  size_t next = 0;
};

// Argument order: the reference number (only with P_AUTO_CONSTRUCT), then with P_AUTO_UI the map
// count (only with P_MULTIMAP) and each map, then parameters up to an end tag, then a final end
// tag. Any Refusal clears maps and parameters through Refuse, and the descriptor is registered
// with its owner either way.
ParamBlockDesc2::ParamBlockDesc2(BlockID id, const char* internalName, int localName, ClassDesc2* owner,
                                 int blockFlags, const std::vector<DeclarationArg>& args)
    : ID(id), int_name(internalName ? internalName : ""), local_name(localName), cd(owner), flags(blockFlags) {
  Parser in(args);
  try {
    constexpr int known = P_AUTO_CONSTRUCT | P_AUTO_UI | P_MULTIMAP;
    // Unknown flag bits are refused before any argument is read.
    if ((flags & ~known) != 0) throw Refusal("unknown block flags " + std::to_string(flags & ~known));
    if (flags & P_AUTO_CONSTRUCT) ref_no = in.integer("the reference number");
    // Without P_AUTO_CONSTRUCT no number is read and ref_no keeps its initial value.
    if (ref_no < 0) throw Refusal("negative reference number");
    if (flags & P_AUTO_UI) {
      const int count = (flags & P_MULTIMAP) ? in.integer("the map count") : 1;
      if (count < 1 || count > 64) throw Refusal("a map count of " + std::to_string(count));
      for (int m = 0; m < count; ++m) {
        ParamMapDesc map;
        map.id = static_cast<MapID>((flags & P_MULTIMAP) ? in.integer("a map id") : 0);
        map.dialogTemplate = in.integer("a map's dialog template");
        map.title = in.integer("a map's title");
        map.testFlags = in.integer("a map's test flags");
        map.rollupFlags = in.integer("a map's roll-up flags");
        map.dialogProc = in.dialogProc();
        // FindMap only sees the maps pushed so far, so this catches a repeated id within this
        // declaration.
        if (FindMap(map.id)) throw Refusal("map " + std::to_string(map.id) + " is declared twice");
        maps.push_back(map);
      }
    }
    // Parameters until the second end tag, which must be the last argument.
    while (!isTag(in.peek("the end of the parameters"), p_end)) params.push_back(ParseParam(in));
    // The loop only peeks, so the end tag is still unread here.
    in.take("the final end tag");
    if (!in.atEnd()) throw Refusal("arguments follow the final end tag");
    // Set only once every argument has been consumed; every early exit goes through Refuse and
    // leaves valid false.
    valid = true;
  } catch (const Refusal& refusal) {
    Refuse(refusal.what());
  }
  // Registration happens even for a refused descriptor; the destructor undoes it.
  if (cd) cd->AddParamBlockDesc(this);
}

// Reads the fixed head (id, scripting name, type, flags, local name), then tag-and-value groups
// until the parameter's end tag. It runs before the new definition is pushed, so the GetParamDef
// check finds only earlier parameters with the same id.
ParamDef ParamBlockDesc2::ParseParam(Parser& in) {
  ParamDef def;
  const int id = in.integer("a parameter id");
  if (id < 0 || id > 0x7fff) throw Refusal("parameter id " + std::to_string(id) + " is out of range");
  def.id = static_cast<ParamID>(id);
  if (GetParamDef(def.id)) throw Refusal("parameter id " + std::to_string(id) + " is declared twice");
  def.internalName = in.text("a parameter's scripting name");
  // Prefix for every refusal of this parameter, for example: parameter 7 "mode": .
  const std::string name = "parameter " + std::to_string(id) + " \"" + def.internalName + "\": ";
  const int type = in.integer("a parameter type");
  if (!IsKnownParamType(type)) throw Refusal(name + "unknown type " + std::to_string(type));
  def.type = static_cast<ParamType2>(type);
  def.flags = in.integer("parameter flags");
  if ((def.flags & ~(P_ANIMATABLE | P_TRANSIENT | P_INVISIBLE)) != 0) throw Refusal(name + "unknown flags");
  def.localName = in.integer("a parameter's local name");
  // Chosen once; defaults and range ends are read with the same storage rules.
  const ParamStorage storage = StorageOf(def.type);
  for (;;) {
    const DeclarationArg& tag = in.take("a tag or the parameter's end tag");
    if (isTag(tag, p_end)) break;
    if (tag.kind != DeclarationArg::Integer) throw Refusal(name + "a tag was expected" + in.where());
    switch (tag.word()) {
      case p_default:
        def.hasDefault = true;
        ParseValue(in, storage, def.defaultValue, name + "default");
        break;
      case p_range:
        // Refused before reading, so the end values are never read for point, string, texture or
        // node types.
        if (storage != ParamStorage::Float && storage != ParamStorage::Int)
          throw Refusal(name + "a range needs a number type");
        def.hasRange = true;
        ParseValue(in, storage, def.rangeLow, name + "range minimum");
        ParseValue(in, storage, def.rangeHigh, name + "range maximum");
        // The comparison is strict, so equal ends such as 1 to 1 are accepted.
        if ((storage == ParamStorage::Float && def.rangeLow.f > def.rangeHigh.f) ||
            (storage == ParamStorage::Int && def.rangeLow.i > def.rangeHigh.i))
          throw Refusal(name + "the range minimum exceeds its maximum");
        break;
      case p_ui:
        // Set before ParseUI; a failure there refuses the whole declaration, so a half-read
        // interface is never kept.
        def.hasUI = true;
        ParseUI(in, def, name);
        break;
      case p_subtexno:
        if (def.type != TYPE_TEXMAP) throw Refusal(name + "a sub-texture number needs a texture map");
        def.subTexNo = in.integer("a sub-texture number");
        if (def.subTexNo < 0) throw Refusal(name + "negative sub-texture number");
        break;
      // Needs an earlier p_ui list box and reads one value per string id already read. For
      // example, three item strings take three values. A repeated p_vals replaces the earlier
      // values.
      case p_vals: {
        if (def.ui.controlType != TYPE_INTLISTBOX || !def.hasUI)
          throw Refusal(name + "item values need a list box declared before them");
        def.ui.itemValues.clear();
        for (size_t item = 0; item < def.ui.itemStrings.size(); ++item)
          def.ui.itemValues.push_back(in.integer("a list item's value"));
        break;
      }
      case p_file_types:
        if (def.ui.controlType != TYPE_FILEOPENBUTTON || !def.hasUI)
          throw Refusal(name + "file types need a file button declared before them");
        def.ui.fileTypes = in.integer("the file types' string id");
        break;
      case p_enabled:
        if (!def.hasUI) throw Refusal(name + "an enabled state needs a control declared before it");
        // Any nonzero integer counts as enabled.
        def.ui.enabledAtFirst = in.integer("an enabled state") != 0;
        break;
      case p_enable_ctrls: {
        if (def.ui.controlType != TYPE_SINGLECHECKBOX || !def.hasUI)
          throw Refusal(name + "switched controls need a check box declared before them");
        const int count = in.integer("a count of switched controls");
        // The count is checked before the loop, so a negative count is refused rather than reading
        // nothing.
        if (count < 0 || count > 0x8000)
          throw Refusal(name + "a check box switching " + std::to_string(count) + " controls");
        // The ids are only range-checked, not looked up, so they may name parameters declared
        // later or not at all.
        def.ui.switchedControls.clear();
        for (int k = 0; k < count; ++k) {
          const int switched = in.integer("a switched parameter id");
          if (switched < 0 || switched > 0x7fff)
            throw Refusal(name + "switched parameter id " + std::to_string(switched) + " is out of range");
          def.ui.switchedControls.push_back(static_cast<ParamID>(switched));
        }
        break;
      }
      case p_validator: {
        const DeclarationArg& validator = in.take("a validator");
        if (validator.kind != DeclarationArg::Pointer || validator.pointer == nullptr)
          throw Refusal(name + "a validator must be a pointer" + in.where());
        def.validator = static_cast<PBValidator*>(const_cast<void*>(validator.pointer));
        break;
      }
      case p_accessor: {
        const DeclarationArg& accessor = in.take("an accessor");
        if (accessor.kind != DeclarationArg::Pointer || accessor.pointer == nullptr)
          throw Refusal(name + "an accessor must be a pointer" + in.where());
        def.accessor = static_cast<PBAccessor*>(const_cast<void*>(accessor.pointer));
        break;
      }
      default:
        throw Refusal(name + "unknown tag " + std::to_string(tag.word()) + in.where());
    }
  }
  return def;
}

// The what text becomes the reason in any refusal; it must stay alive while the parser reads,
// which the caller's string does.
void ParamBlockDesc2::ParseValue(Parser& in, ParamStorage storage, ParamValue& value, const std::string& what) {
  switch (storage) {
    case ParamStorage::Float:
      value.f = in.real(what.c_str());
      break;
    case ParamStorage::Int:
      value.i = in.integer(what.c_str());
      break;
    case ParamStorage::Point3:
      value.p = in.point(what.c_str());
      break;
    case ParamStorage::String:
      value.s = in.text(what.c_str());
      break;
    case ParamStorage::Texmap:
    case ParamStorage::Node:
      // Texture and node parameters hold no inline value, so a default for them is refused.
      throw Refusal(what + ": texture and node parameters take no value");
  }
}

void ParamBlockDesc2::ParseUI(Parser& in, ParamDef& def, const std::string& name) {
  ParamUIDesc& ui = def.ui;
  // A map id is read only with P_MULTIMAP. Without P_AUTO_UI no maps are declared and the map
  // check is skipped.
  ui.mapId = static_cast<MapID>((flags & P_MULTIMAP) ? in.integer("a user-interface map id") : 0);
  if ((flags & P_AUTO_UI) && !FindMap(ui.mapId))
    throw Refusal(name + "user interface on undeclared map " + std::to_string(ui.mapId));
  const int control = in.integer("a control type");
  const ParamStorage storage = StorageOf(def.type);
  auto require = [&](bool fits) {
    if (!fits) throw Refusal(name + "control type " + std::to_string(control) + " does not fit the parameter type");
  };
  // Appends in read order, so a spinner's ids are {edit, spinner}, for example {101, 102}.
  auto controlId = [&](const char* what) {
    const int id = in.integer(what);
    if (id < 0 || id > 0xffff) throw Refusal(name + "control id " + std::to_string(id) + " is out of range");
    ui.controlIds.push_back(id);
  };
  switch (control) {
    case TYPE_SPINNER:
      require(storage == ParamStorage::Float || storage == ParamStorage::Int);
      ui.editType = in.integer("a spinner's edit type");
      if (ui.editType != EDITTYPE_INT && ui.editType != EDITTYPE_FLOAT && ui.editType != EDITTYPE_UNIVERSE)
        throw Refusal(name + "unknown edit type");
      controlId("a spinner's edit control id");
      controlId("a spinner's spinner control id");
      ui.scale = in.real("a spinner's scale");
      break;
    case TYPE_SINGLECHECKBOX:
      require(storage == ParamStorage::Int);
      controlId("a check box control id");
      break;
    case TYPE_COLORSWATCH:
      require(storage == ParamStorage::Point3);
      controlId("a colour swatch control id");
      break;
    case TYPE_TEXMAPBUTTON:
      // Unlike the storage checks, these controls need the exact type; a TYPE_STRING parameter
      // cannot take a file button.
      require(def.type == TYPE_TEXMAP);
      controlId("a texture button control id");
      break;
    case TYPE_PICKNODEBUTTON:
      require(def.type == TYPE_INODE);
      controlId("a node pick button control id");
      break;
    case TYPE_FILEOPENBUTTON:
      require(def.type == TYPE_FILENAME);
      controlId("a file button control id");
      break;
    case TYPE_INTLISTBOX: {
      require(storage == ParamStorage::Int);
      controlId("a list control id");
      const int count = in.integer("a list's item count");
      // The string ids kept here set how many values a later p_vals must supply.
      if (count < 0 || count > 1024) throw Refusal(name + "a list of " + std::to_string(count) + " items");
      for (int item = 0; item < count; ++item) ui.itemStrings.push_back(in.integer("a list item's string id"));
      break;
    }
    default:
      throw Refusal(name + "unknown control type " + std::to_string(control));
  }
  // Set only after the control's arguments are read, so the p_vals, p_file_types and
  // p_enable_ctrls checks see the control type only after a complete p_ui.
  ui.controlType = static_cast<ControlType2>(control);
}

ParamBlockDesc2::~ParamBlockDesc2() {
  if (cd) cd->RemoveParamBlockDesc(this);
}

// Clearing both lists makes a refused descriptor report Count 0 and no maps; the reason is kept
// for Error and also printed to stderr.
void ParamBlockDesc2::Refuse(const std::string& why) {
  valid = false;
  error = why;
  maps.clear();
  params.clear();
  std::fprintf(stderr, "ParamBlockDesc2 \"%s\": declaration refused: %s\n", int_name.c_str(), why.c_str());
}

// Linear search in declaration order; -1 when the id is absent.
int ParamBlockDesc2::IDtoIndex(ParamID id) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].id == id) return static_cast<int>(i);
  return -1;
}

// An index outside 0 to Count()-1 gives ParamID(-1).
ParamID ParamBlockDesc2::IndextoID(int index) const {
  return index >= 0 && index < Count() ? params[static_cast<size_t>(index)].id : static_cast<ParamID>(-1);
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
  const int index = IDtoIndex(id);
  return index < 0 ? nullptr : &params[static_cast<size_t>(index)];
}

// An unknown id, or a parameter without a file button, is ignored; a null path stores an empty
// string.
void ParamBlockDesc2::SetInitFile(ParamID id, const char* path) {
  const int index = IDtoIndex(id);
  if (index < 0) return;
  ParamDef& def = params[static_cast<size_t>(index)];
  if (def.hasUI && def.ui.controlType == TYPE_FILEOPENBUTTON) def.ui.initFile = path ? path : "";
}

const ParamMapDesc* ParamBlockDesc2::FindMap(MapID id) const {
  for (const ParamMapDesc& map : maps)
    if (map.id == id) return &map;
  return nullptr;
}

// Map ids are unique after parsing, so at most one map changes; an unknown id changes nothing.
void ParamBlockDesc2::SetUserDlgProc(MapID id, ParamMap2UserDlgProc* proc) {
  for (ParamMapDesc& map : maps)
    if (map.id == id) map.dialogProc = proc;
}

ParamMap2UserDlgProc* ParamBlockDesc2::GetUserDlgProc(MapID id) const {
  const ParamMapDesc* map = FindMap(id);
  return map ? map->dialogProc : nullptr;
}
