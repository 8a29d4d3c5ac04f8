// The composite texture's parameters and library resources.
#pragma once

#include <hostsdk.h>

enum KeloCompTexParamID : ParamID { pb_sourceA = 0, pb_sourceB = 1, pb_operator = 2 };

// The string table.
enum KeloCompTexStringID {
  IDS_PARAMETERS = 1,
  IDS_SOURCE_A = 2,
  IDS_SOURCE_B = 3,
  IDS_OPERATOR = 4,
  IDS_ADD = 5,
  IDS_SUBTRACT = 6,
  IDS_DIFFERENCE = 7,
  IDS_MULTIPLY = 8,
  IDS_DIVIDE = 9,
  IDS_MINIMUM = 10,
  IDS_MAXIMUM = 11,
};

// The roll-out's dialog, its controls, its banner picture and the browser icons.
enum KeloCompTexResourceID {
  IDD_PARAMETERS = 101,
  IDC_SOURCE_A = 1000,
  IDC_SOURCE_B = 1001,
  IDC_OPERATOR = 1002,
  IDB_BANNER = 26,
  IDB_BROWSER_ICONS = 102,
  IDB_BROWSER_ICONS_MASK = 103,
};
