// The class descriptor and the block "InfinitePlaneParams", built at load in this order.
#include "plane/class_desc.h"

#include <new>

#include "plane/infinite_plane.h"
#include "plane/resource.h"
#include "plugin/module.h"

void* InfinitePlaneClassDesc::Create(BOOL) { return new (std::nothrow) InfinitePlane(); }
Class_ID InfinitePlaneClassDesc::ClassID() { return kInfinitePlaneClassID; }
HINSTANCE InfinitePlaneClassDesc::HInstance() { return hInstance; }

namespace {

ParamBlockDesc2& makeParams() {
  static ParamBlockDesc2 desc{
    0, "InfinitePlaneParams", 0, &infinitePlaneClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // the block is reference 0
    IDD_PLANE_PARAMS, IDS_PARAMETERS, 0, 0, nullptr,
    pb_icon_text_on, "IconText_on", TYPE_BOOL, 0, IDS_ICON_TEXT,
      p_default, TRUE,
      p_ui, TYPE_SINGLECHEKBOX, IDC_ICON_TEXT,
      p_end,
    p_end};
  return desc;
}

}  // namespace

InfinitePlaneClassDesc infinitePlaneClassDesc;
ParamBlockDesc2& infinitePlaneParams = makeParams();
