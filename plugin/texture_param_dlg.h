// The material editor's parameter dialog of a texture that makes its own roll-outs: it keeps the texture, the
// editor's services and the roll-outs' maps, and moves each map to the block of the same id when the editor shows
// another texture.
#pragma once

#include <hostsdk.h>

#include <vector>

class TextureParamDlg : public ParamDlg {
 public:
  TextureParamDlg(MtlBase* texture, IMtlParams* imp) : texture_(texture), imp_(imp) {}
  // Destroys the maps.
  ~TextureParamDlg() override;
  TextureParamDlg(const TextureParamDlg&) = delete;
  TextureParamDlg& operator=(const TextureParamDlg&) = delete;

  Class_ID ClassID() override { return texture_->ClassID(); }
  void SetThing(ReferenceTarget* thing) override;
  ReferenceTarget* GetThing() override { return texture_; }
  void SetTime(TimeValue) override {}
  void ReloadDialog() override {}
  void ActivateDlg(BOOL) override {}
  void DeleteThis() override { delete this; }

 protected:
  // A roll-out's map, destroyed with the dialog; null (a map the host did not make) is ignored.
  void addMap(IParamMap2* map);

  MtlBase* texture_;
  IMtlParams* imp_;

 private:
  std::vector<IParamMap2*> maps_;
};
