/*
 * Defines the colour each white-balance preset writes and the exposure control's one parameter
 * block descriptor. The descriptor auto-constructs the block as reference 0 of the control and
 * binds each parameter to its rollout control. The mode list stores the string ids listed after
 * p_vals (105 to 107), which are the ExposureMode values. The preset list stores its item index,
 * which indexes the preset table.
 */
#include "exposure/exposure_params.h"

#include "exposure/exposure_ctrl.h"
#include "exposure/resource.h"
#include "lights/color_temperature.h"

// Rows follow the wb_preset list items, Custom at 0 through Temperature at 7, so a stored preset
// value indexes its row directly; row 4 (D65) is also the white balance's default.
const Point3 kWhiteBalancePresets[kPresetCount] = {
    {1.0f, 1.0f, 1.0f},                               // Custom: not written
    {1.0f, 1.0f, 1.0f},                               // Neutral
    {0.75f, 0.886363626f, 1.0f},                      // Daylight
    {0.637291193f, 0.835165501f, 1.0f},               // D75
    {0.775567532f, 0.922032416f, 1.0f},               // D65
    {0.954082608f, 1.0f, 0.943985879f},               // D55
    {1.0f, 0.969816089f, 0.835011065f},               // D50
    {1.0f, 1.0f, 1.0f},                               // Temperature: computed
};

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list.
ParamBlockDesc2& exposureParamBlockDesc() {
  // A function-local static, built on the first call and shared by every later one. Each parameter
  // is its tags and their arguments, closed by p_end. The range floors use the kMin values, so a
  // zero set on shutter, f-number or ISO is raised to its least value and the exposure stays
  // finite.
  static ParamBlockDesc2 desc(
      kExposureBlockId, "ExposureCtrlPB", 0, &exposureCtrlClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
      0,  // the block is reference 0
      IDD_EXPOSURE_CTRL, IDS_EXPOSURE_CTRL, 0, 0, nullptr,
      pb_mode, "mode", TYPE_INT, 0, 0,
        p_default, int(kModePhotographic),
        p_ui, TYPE_INTLISTBOX, IDC_MODE, 3, IDS_FROM_KELO_CAMERA, IDS_FROM_EV_PARAMETER, IDS_PHOTOGRAPHIC,
        p_vals, int(kModeFromCamera), int(kModeFromEV), int(kModePhotographic),
        p_end,
      pb_camnode, "camnode", TYPE_INODE, 0, 0,
        p_ui, TYPE_PICKNODEBUTTON, IDC_CAMERA_NODE,
        p_validator, &physicalCameraValidator,
        p_end,
      pb_ev, "EV", TYPE_FLOAT, P_ANIMATABLE, IDS_EV,
        p_default, kDefaultEV, p_range, -6.0f, 16.0f,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_EV_EDIT, IDC_EV_SPIN, SPIN_AUTOSCALE,
        p_end,
      pb_shutter, "shutter", TYPE_FLOAT, P_ANIMATABLE, IDS_SHUTTER_SPEED,
        p_default, kDefaultShutter, p_range, kMinShutter, 10000.0f,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_SHUTTER_EDIT, IDC_SHUTTER_SPIN, SPIN_AUTOSCALE,
        p_end,
      pb_f_number, "f_number", TYPE_FLOAT, P_ANIMATABLE, IDS_F_NUMBER,
        p_default, kDefaultFNumber, p_range, kMinFNumber, 2000.0f,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_F_NUMBER_EDIT, IDC_F_NUMBER_SPIN, SPIN_AUTOSCALE,
        p_end,
      pb_iso, "ISO", TYPE_FLOAT, P_ANIMATABLE, IDS_ISO,
        p_default, kDefaultISO, p_range, kMinISO, 10000.0f,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_ISO_EDIT, IDC_ISO_SPIN, SPIN_AUTOSCALE,
        p_end,
      pb_wb_preset, "wb_preset", TYPE_INT, 0, 0,
        p_default, int(kPresetD65),
        p_ui, TYPE_INTLISTBOX, IDC_WB_PRESET, 8, IDS_WB_CUSTOM, IDS_WB_NEUTRAL, IDS_WB_DAYLIGHT, IDS_WB_D75,
          IDS_WB_D65, IDS_WB_D55, IDS_WB_D50, IDS_WB_TEMPERATURE,
        p_end,
      pb_white_balance, "white_balance", TYPE_POINT3, P_ANIMATABLE, 0,
        p_default, &kWhiteBalancePresets[kPresetD65],
        p_ui, TYPE_COLORSWATCH, IDC_WHITE_BALANCE,
        p_end,
      pb_temperature, "temperature", TYPE_FLOAT, P_ANIMATABLE, 0,
        p_default, 6500.0f, p_range, KUtils::minColorTemperature, 30000.0f,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_TEMPERATURE_EDIT, IDC_TEMPERATURE_SPIN, SPIN_AUTOSCALE,
        p_end,
      p_end);
  // Every call returns this same descriptor, so the ranges and defaults that tests read are the
  // ones the block uses.
  return desc;
}
