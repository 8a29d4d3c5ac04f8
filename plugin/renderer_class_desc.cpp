#include "plugin/renderer_class_desc.h"

#include "plugin/module.h"

namespace {
constexpr int kIconSize = 11;
constexpr int kInitialImages = 5;
}  // namespace

RendererClassDesc::RendererClassDesc(int iconBitmap) : iconBitmap_(iconBitmap) {
  // The host's name of the interface, spelt as the host spells it.
  LoadDescriptor(IMTLRENDER_COMPATIBILITY_MTLBASE_INTERFACEID, "IMtlRender_Compability_MtlBase", 0, this, 0, p_end);
}

RendererClassDesc::~RendererClassDesc() {
  if (imageList) ImageList_Destroy(imageList);
  imageList = nullptr;
}

HINSTANCE RendererClassDesc::HInstance() { return hInstance; }

bool RendererClassDesc::IsCompatibleWithRenderer(ClassDesc& rendererClassDesc) {
  return rendererClassDesc.ClassID() == kRendererClassID;
}

bool RendererClassDesc::GetCustomMtlBrowserIcon(HIMAGELIST& list, int& inactiveIndex, int& activeIndex,
                                                int& disabledIndex) {
  if (!imageList && !buildImageList()) return false;
  list = imageList;
  inactiveIndex = 0;
  activeIndex = 1;
  disabledIndex = 2;
  return true;
}

bool RendererClassDesc::buildImageList() {
  HBITMAP icons = LoadBitmapA(hInstance, MAKEINTRESOURCEA(iconBitmap_));
  HBITMAP mask = LoadBitmapA(hInstance, MAKEINTRESOURCEA(iconBitmap_ + 1));
  imageList = ImageList_Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, kInitialImages, 0);
  const bool added = imageList && ImageList_Add(imageList, icons, mask) != -1;
  // The list keeps its own copy of the images.
  DeleteObject(icons);
  DeleteObject(mask);
  if (!added && imageList) {
    // A list without the icons must not be handed out later as if it held them.
    ImageList_Destroy(imageList);
    imageList = nullptr;
  }
  return added;
}
