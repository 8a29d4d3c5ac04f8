// The multi-sub texture's parameters, by slot, and the library's resources.
#pragma once

#include <hostsdk.h>

constexpr int kSlotCount = 20;

enum KeloMultiMapParamID : ParamID {
  pb_from_id = 0,
  pb_default_color = 1,
  pb_default_texmap = 2,
  pb_default_texmap_on = 3,
  pb_default_texmap_mult = 4,
};

// Slot n (1 ... 20): its id, colour, texture, texture switch and multiplier.
constexpr ParamID slotIdParam(int n) { return static_cast<ParamID>(5 * n); }
constexpr ParamID slotColorParam(int n) { return static_cast<ParamID>(5 * n + 1); }
constexpr ParamID slotTexmapParam(int n) { return static_cast<ParamID>(5 * n + 2); }
constexpr ParamID slotTexmapOnParam(int n) { return static_cast<ParamID>(5 * n + 3); }
constexpr ParamID slotTexmapMultParam(int n) { return static_cast<ParamID>(5 * n + 4); }

// Where the sample's id comes from.
enum IdSource { kFaceMaterialId = 0, kObjectId = 1 };

// The string table: the id sources' list items, and the colours' local names (slot n: IDS_COLOR_1 + n - 1).
enum KeloMultiMapStringID {
  IDS_FACE_MATERIAL_ID = 104,
  IDS_OBJECT_ID = 105,
  IDS_COLOR_1 = 106,
  IDS_DEFAULT_COLOR = 126,
};

// The roll-out's dialog, its list of id sources and its rows.
constexpr int IDD_MULTI_SUB_TEX = 103;
constexpr int IDC_FROM_ID = 1012;

// The controls of a row: id edit and spinner (none on the default row), swatch, texture button, switch, multiplier
// edit and spinner.
struct RowControls {
  int idEdit, idSpinner, swatch, button, on, multEdit, multSpinner;
};
constexpr RowControls kDefaultRow = {0, 0, 1092, 1095, 1011, 1093, 1094};
// Slot n's row is kRows[n - 1].
constexpr RowControls kRows[kSlotCount] = {
    {1033, 1053, 1032, 1063, 1001, 1034, 1054}, {1035, 1055, 1036, 1064, 1002, 1037, 1056},
    {1038, 1057, 1039, 1065, 1003, 1040, 1058}, {1041, 1059, 1042, 1066, 1004, 1043, 1060},
    {1044, 1061, 1045, 1067, 1005, 1046, 1062}, {1047, 1068, 1048, 1070, 1006, 1049, 1069},
    {1050, 1071, 1051, 1073, 1007, 1052, 1072}, {1074, 1075, 1076, 1079, 1008, 1077, 1078},
    {1080, 1081, 1082, 1085, 1009, 1083, 1084}, {1086, 1087, 1088, 1091, 1010, 1089, 1090},
    {1096, 1097, 1098, 1101, 1013, 1099, 1100}, {1102, 1103, 1104, 1107, 1014, 1105, 1106},
    {1108, 1109, 1110, 1113, 1015, 1111, 1112}, {1114, 1115, 1116, 1119, 1016, 1117, 1118},
    {1120, 1121, 1122, 1125, 1017, 1123, 1124}, {1126, 1127, 1128, 1131, 1018, 1129, 1130},
    {1132, 1133, 1134, 1137, 1019, 1135, 1136}, {1138, 1139, 1140, 1143, 1020, 1141, 1142},
    {1144, 1145, 1146, 1149, 1021, 1147, 1148}, {1150, 1151, 1152, 1155, 1022, 1153, 1154},
};

