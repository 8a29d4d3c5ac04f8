// The library's compiled-in resources: its strings and the roll-out's dialog.
#include <win/resource_table.h>
#include <windows.h>

#include "exposure/resource.h"

namespace {

// Built once at static initialisation and visible only in this file. The table has three parts:
// string ids with their text, an empty middle list, and one dialog. Each dialog control is a class
// name, an id and a caption. Every label shares id -1. Each numeric setting (EV, shutter speed,
// f-number, ISO, temperature) is an edit box paired with a spinner, each under its own id. The
// mode and the white-balance preset are combo boxes, the camera node is a custom button and the
// white balance is a colour swatch.
const ResourceTable kResources(
    {
        {IDS_SHUTTER_SPEED, "Shutter speed"},
        {IDS_F_NUMBER, "f-number"},
        {IDS_ISO, "ISO"},
        {IDS_FROM_KELO_CAMERA, "From Kelo camera"},
        {IDS_FROM_EV_PARAMETER, "From EV parameter"},
        {IDS_PHOTOGRAPHIC, "Photographic"},
        {IDS_EV, "EV"},
        {IDS_WB_CUSTOM, "Custom"},
        {IDS_WB_NEUTRAL, "Neutral"},
        {IDS_WB_DAYLIGHT, "Daylight"},
        {IDS_WB_D75, "D75"},
        {IDS_WB_D65, "D65"},
        {IDS_WB_D55, "D55"},
        {IDS_WB_D50, "D50"},
        {IDS_EXPOSURE_CTRL, "Kelo Exposure Control"},
        {IDS_WB_TEMPERATURE, "Temperature"},
    },
    {},
    {
        // One row per setting, top to bottom: its label, then its controls.
        {IDD_EXPOSURE_CTRL,
         {0, 0, 23, 0, 0, 212, 140},
         "MS Shell Dlg",
         8,
         {
             {"STATIC", -1, "Mode"},
             {"COMBOBOX", IDC_MODE, ""},
             {"STATIC", -1, "Camera node"},
             {"CustButton", IDC_CAMERA_NODE, ""},
             {"STATIC", -1, "Exposure value (EV)"},
             {"CustEdit", IDC_EV_EDIT, ""},
             {"SpinnerControl", IDC_EV_SPIN, ""},
             {"STATIC", -1, "Shutter speed"},
             {"CustEdit", IDC_SHUTTER_EDIT, ""},
             {"SpinnerControl", IDC_SHUTTER_SPIN, ""},
             {"STATIC", -1, "f-number"},
             {"CustEdit", IDC_F_NUMBER_EDIT, ""},
             {"SpinnerControl", IDC_F_NUMBER_SPIN, ""},
             {"STATIC", -1, "ISO"},
             {"CustEdit", IDC_ISO_EDIT, ""},
             {"SpinnerControl", IDC_ISO_SPIN, ""},
             {"STATIC", -1, "White balance preset"},
             {"COMBOBOX", IDC_WB_PRESET, ""},
             {"STATIC", -1, "White balance"},
             {"ColorSwatch", IDC_WHITE_BALANCE, ""},
             {"STATIC", -1, "Temperature"},
             {"CustEdit", IDC_TEMPERATURE_EDIT, ""},
             {"SpinnerControl", IDC_TEMPERATURE_SPIN, ""},
         }},
    });

}  // namespace
