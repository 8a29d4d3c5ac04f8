/*
 * Keeps a texture's roll-out maps and destroys them with the dialog; SetThing points each map at
 * the new texture's block with the same id, or at no block.
 */
#include "plugin/texture_param_dlg.h"

TextureParamDlg::~TextureParamDlg() {
  for (IParamMap2* map : maps_) DestroyMParamMap2(map);
}

void TextureParamDlg::SetThing(ReferenceTarget* thing) {
  texture_ = static_cast<MtlBase*>(thing);
  for (IParamMap2* map : maps_) {
    IParamBlock2* shown = map->GetParamBlock();
    map->SetParamBlock(shown ? texture_->GetParamBlockByID(shown->ID()) : nullptr);
  }
}

void TextureParamDlg::addMap(IParamMap2* map) {
  if (map) maps_.push_back(map);
}
