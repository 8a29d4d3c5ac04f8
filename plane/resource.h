// Ids of the library's compiled-in resources.
#pragma once

enum PlaneStringID {
  IDS_LIBDESCRIPTION = 1,
  IDS_PARAMETERS = 2,
  IDS_ICON_TEXT = 3,
};

// The parameter roll-out's dialog and its check box.
enum PlaneDialogID {
  IDD_PLANE_PARAMS = 101,
  IDC_ICON_TEXT = 1000,
};
