// The class-descriptor shape of the classes meant for the renderer alone: a host class descriptor that also
// publishes the renderer-compatibility interface, accepting only the renderer and giving the material browser
// the library's icons.
#pragma once

#include <hostsdk.h>

// The renderer's own class.
const Class_ID kRendererClassID(0x73bab286, 0x77f8fd0c);

class RendererClassDesc : public ClassDesc2, public IMtlRender_Compatibility_MtlBase {
 public:
  // iconBitmap: the bitmap resource of the browser icons; their mask is the next one.
  explicit RendererClassDesc(int iconBitmap = 101);
  ~RendererClassDesc() override;
  RendererClassDesc(const RendererClassDesc&) = delete;
  RendererClassDesc& operator=(const RendererClassDesc&) = delete;

  int IsPublic() override { return 1; }
  const char* Category() override { return ""; }
  // The library's module handle, for the class descriptor and for the interface alike.
  HINSTANCE HInstance() override;

  bool IsCompatibleWithRenderer(ClassDesc& rendererClassDesc) override;
  // Icons 0, 1 and 2 (inactive, active, disabled) of the list built from the icon bitmaps at the first call.
  bool GetCustomMtlBrowserIcon(HIMAGELIST& list, int& inactiveIndex, int& activeIndex, int& disabledIndex) override;

 private:
  bool buildImageList();

  int iconBitmap_;
  HIMAGELIST imageList = nullptr;
};
