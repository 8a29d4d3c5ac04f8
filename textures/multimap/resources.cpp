// The library's compiled-in resources: its string table and the roll-out's dialog.
#include <win/resource_table.h>
#include <windows.h>

#include <vector>

#include "textures/multimap/param_ids.h"

namespace {

// Slot n's label is kRowLabels[n - 1], placed left of its id edit.
constexpr const char* kRowLabels[kSlotCount] = {
    "ID 1:",  "ID 2:",  "ID 3:",  "ID 4:",  "ID 5:",  "ID 6:",  "ID 7:",  "ID 8:",  "ID 9:",  "ID 10:",
    "ID 11:", "ID 12:", "ID 13:", "ID 14:", "ID 15:", "ID 16:", "ID 17:", "ID 18:", "ID 19:", "ID 20:",
};

// In dialog units, slot n's row lies at 33 + 12 (n - 1): slot 1 at 33 and slot 20 at 261, whose
// 10-unit row ends at 271, inside the dialog's 275.
constexpr short kRowHeight = 10;
constexpr short kFirstSlotRow = 33;
constexpr short kRowSpacing = 12;

// A row's controls left to right at height y; the default row has no id edit and spinner.
void addRow(std::vector<ResourceDialogItem>& items, const RowControls& row, short y) {
  // kDefaultRow's id edit is 0, so the default row gets no id edit or spinner.
  if (row.idEdit != 0) {
    items.push_back({"CustEdit", row.idEdit, "", 26, y, 24, kRowHeight});
    items.push_back({"SpinnerControl", row.idSpinner, "", 51, y, 7, kRowHeight});
  }
  items.push_back({"ColorSwatch", row.swatch, "", 62, y, 12, kRowHeight});
  items.push_back({"CustButton", row.button, "", 76, y, 92, kRowHeight});
  items.push_back({"CustEdit", row.multEdit, "", 170, y, 24, kRowHeight});
  items.push_back({"SpinnerControl", row.multSpinner, "", 195, y, 7, kRowHeight});
  // The texture switch is an auto check box, so a click toggles it without code.
  items.push_back({"BUTTON", row.on, "", 206, y, 10, kRowHeight, BS_AUTOCHECKBOX});
}

// Dialog 103: the id source, the default row and the twenty slot rows, 12 units apart.
ResourceDialog multiSubDialog() {
  // Labels carry id -1; the combo box's 50-unit height includes its drop-down list.
  std::vector<ResourceDialogItem> items = {
      {"STATIC", -1, "Get ID from:", 3, 3, 56, 8},
      {"COMBOBOX", IDC_FROM_ID, "", 62, 3, 106, 50},
      {"STATIC", -1, "Default color:", 3, 18, 56, 8},
  };
  addRow(items, kDefaultRow, 18);
  for (int n = 1; n <= kSlotCount; ++n) {
    const short y = static_cast<short>(kFirstSlotRow + kRowSpacing * (n - 1));
    items.push_back({"STATIC", -1, kRowLabels[n - 1], 3, y, 22, 8});
    addRow(items, kRows[n - 1], y);
  }
  // The item count is taken from the list: 3 heading items, 5 for the default row and 8 for each
  // of the 20 slots, 168 in all, in a dialog 217 by 275 units.
  const DLGTEMPLATE header = {0, 0, static_cast<WORD>(items.size()), 0, 0, 217, 275};
  return {IDD_MULTI_SUB_TEX, header, "MS Shell Dlg", 8, std::move(items)};
}

// The ids follow param_ids.h: the declaration names slot n's colour by IDS_COLOR_1 + n - 1, so
// color1 to color20 take 106 to 125 and the default colour's 126 follows them.
const ResourceTable kResources(
    {
        {IDS_FACE_MATERIAL_ID, "Face material ID"}, {IDS_OBJECT_ID, "Object ID"},
        {IDS_COLOR_1, "color1"},   {IDS_COLOR_1 + 1, "color2"},   {IDS_COLOR_1 + 2, "color3"},
        {IDS_COLOR_1 + 3, "color4"},   {IDS_COLOR_1 + 4, "color5"},   {IDS_COLOR_1 + 5, "color6"},
        {IDS_COLOR_1 + 6, "color7"},   {IDS_COLOR_1 + 7, "color8"},   {IDS_COLOR_1 + 8, "color9"},
        {IDS_COLOR_1 + 9, "color10"},  {IDS_COLOR_1 + 10, "color11"}, {IDS_COLOR_1 + 11, "color12"},
        {IDS_COLOR_1 + 12, "color13"}, {IDS_COLOR_1 + 13, "color14"}, {IDS_COLOR_1 + 14, "color15"},
        {IDS_COLOR_1 + 15, "color16"}, {IDS_COLOR_1 + 16, "color17"}, {IDS_COLOR_1 + 17, "color18"},
        {IDS_COLOR_1 + 18, "color19"}, {IDS_COLOR_1 + 19, "color20"}, {IDS_DEFAULT_COLOR, "default_color"},
    },
    {}, {multiSubDialog()});

}  // namespace
