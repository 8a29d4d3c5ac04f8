// The material browser's renderer-compatibility interface of a material or texture class.
#pragma once

#include "host/class_desc.h"
#include "host/interfaces.h"
#include "win/image_list.h"

#define IMTLRENDER_COMPATIBILITY_MTLBASE_INTERFACEID Interface_ID(0x5537445b, 0x70a97e02)

class IMtlRender_Compatibility_MtlBase : public FPStaticInterface {
 public:
  // True when the class works with the renderer of this descriptor.
  virtual bool IsCompatibleWithRenderer(ClassDesc& rendererClassDesc) = 0;
  // The browser's icons: an image list and the indices of the inactive, active and disabled icons.
  virtual bool GetCustomMtlBrowserIcon(HIMAGELIST& imageList, int& inactiveIndex, int& activeIndex,
                                       int& disabledIndex) = 0;
};

// The compatibility interface a class descriptor registered, or null.
inline IMtlRender_Compatibility_MtlBase* Get_IMtlRender_Compability_MtlBase(ClassDesc& desc) {
  return dynamic_cast<IMtlRender_Compatibility_MtlBase*>(desc.GetInterface(IMTLRENDER_COMPATIBILITY_MTLBASE_INTERFACEID));
}
