#include "textures/multimap/param_block.h"

#include <deque>
#include <string>
#include <vector>

#include "textures/multimap/class_desc.h"
#include "textures/multimap/param_ids.h"

namespace {

// The declaration, written out by a loop over the slots: the same argument list the host reads, in the same order.
class Declaration {
 public:
  template <typename... Args>
  void add(Args... args) {
    (list.push_back(ToDeclarationArg(args)), ...);
  }
  // A name that lives as long as the declaration is read.
  const char* name(const std::string& text) { return names.emplace_back(text).c_str(); }
  const std::vector<DeclarationArg>& args() const { return list; }

 private:
  std::vector<DeclarationArg> list;
  std::deque<std::string> names;  // a deque keeps each name in place as names are added
};

// The declaration is read once, at the descriptor's construction, which copies what it needs.
Declaration declaration() {
  static const Color kDefaultColor(0.5f, 0.5f, 0.5f);
  static Color slotColors[kSlotCount];
  Declaration d;
  d.add(0);  // the block is reference 0
  d.add(0, 0, 0, 0, nullptr);  // the texture's own dialog builds the roll-out
  d.add(pb_from_id, "from_id", TYPE_INT, 0, 0, p_default, 0, p_range, 0, 1,
        p_ui, TYPE_INTLISTBOX, IDC_FROM_ID, 2, IDS_FACE_MATERIAL_ID, IDS_OBJECT_ID, p_end);
  d.add(pb_default_color, "default_color", TYPE_RGBA, P_ANIMATABLE, IDS_DEFAULT_COLOR, p_default, &kDefaultColor,
        p_ui, TYPE_COLORSWATCH, kDefaultRow.swatch, p_end);
  d.add(pb_default_texmap, "default_texmap", TYPE_TEXMAP, 0, 0, p_subtexno, 0, p_ui, TYPE_TEXMAPBUTTON, kDefaultRow.button, p_end);
  d.add(pb_default_texmap_on, "default_texmap_on", TYPE_BOOL, 0, 0, p_default, TRUE,
        p_ui, TYPE_SINGLECHECKBOX, kDefaultRow.on, p_end);
  d.add(pb_default_texmap_mult, "default_texmap_mult", TYPE_FLOAT, 0, 0, p_default, 100.0f, p_range, 0.0f, 100.0f,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, kDefaultRow.multEdit, kDefaultRow.multSpinner, SPIN_AUTOSCALE, p_end);
  for (int n = 1; n <= kSlotCount; ++n) {
    const RowControls& row = kRows[n - 1];
    const std::string suffix = std::to_string(n);
    // 1 minus the single-precision n / 20: slot 17 is 0.149999976, not 0.15.
    const float grey = 1.0f - static_cast<float>(n) / 20.0f;
    slotColors[n - 1] = Color(grey, grey, grey);
    d.add(slotIdParam(n), d.name("id_" + suffix), TYPE_INT, 0, 0, p_default, n, p_range, 0, 255,
          p_ui, TYPE_SPINNER, EDITTYPE_INT, row.idEdit, row.idSpinner, 1.0f, p_end);
    d.add(slotColorParam(n), d.name("color_" + suffix), TYPE_RGBA, P_ANIMATABLE, IDS_COLOR_1 + n - 1,
          p_default, &slotColors[n - 1], p_ui, TYPE_COLORSWATCH, row.swatch, p_end);
    d.add(slotTexmapParam(n), d.name("texmap_" + suffix), TYPE_TEXMAP, 0, 0, p_subtexno, n,
          p_ui, TYPE_TEXMAPBUTTON, row.button, p_end);
    d.add(slotTexmapOnParam(n), d.name("texmap_on_" + suffix), TYPE_BOOL, 0, 0, p_default, TRUE,
          p_ui, TYPE_SINGLECHECKBOX, row.on, p_end);
    d.add(slotTexmapMultParam(n), d.name("texmap_mult_" + suffix), TYPE_FLOAT, 0, 0, p_default, 100.0f,
          p_range, 0.0f, 100.0f, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, row.multEdit, row.multSpinner, SPIN_AUTOSCALE,
          p_end);
  }
  d.add(p_end);
  return d;
}

}  // namespace

ParamBlockDesc2& multiMapParamBlockDesc() {
  static ParamBlockDesc2 desc(0, "KeloMultiTex parameters", 0, &keloMultiMapClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
                              declaration().args());
  return desc;
}
