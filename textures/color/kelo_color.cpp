/*
 * Implements the colour texture. It holds two parameter blocks in reference slots 0 and 1 and
 * finds each by its id rather than its slot, so swapped slots still work. Update reads the
 * channels, alpha and multiplier into a cached colour and keeps it until the validity runs out.
 * Every evaluation answers that cache whatever the shade context. A change to either block empties
 * the validity and refreshes the controls that show the changed value. Save writes the base data,
 * then a chunk holding the process-wide gamma mode and value, which Load reads back through the
 * base loader's callback.
 */
#include "textures/color/kelo_color.h"

#include "plugin/param_block_registration.h"
#include "textures/color/class_desc.h"
#include "textures/color/gamma_settings.h"
#include "textures/color/param_blocks.h"
#include "textures/color/param_dlg.h"
#include "textures/color/param_ids.h"

namespace {
// Flags handed to initPBlockDescOnce, one per description, kept for the life of the process.
int colorBlockRegistered = 0;
int gammaBlockRegistered = 0;
}  // namespace

// The descriptions are prepared first, then MakeAutoParamBlocks creates this texture's blocks from
// them.
KeloColor::KeloColor() : TextureGlue(keloColorClassDesc) {
  initPBlockDescOnce(colorParamBlockDesc(), colorBlockRegistered);
  initPBlockDescOnce(gammaParamBlockDesc(), gammaBlockRegistered);
  keloColorClassDesc.MakeAutoParamBlocks(this);
}

RefTargetHandle KeloColor::GetReference(int i) { return i == 0 || i == 1 ? blocks[i] : nullptr; }

void KeloColor::SetReference(int i, RefTargetHandle target) {
  if (i == 0 || i == 1) blocks[i] = static_cast<IParamBlock2*>(target);
}

Animatable* KeloColor::SubAnim(int i) { return i == 0 || i == 1 ? blocks[i] : nullptr; }

TSTR KeloColor::SubAnimName(int i) {
  if (i != 0 && i != 1) return TSTR("???");
  // The name follows the block's id, not its slot, so after the blocks are swapped slot 0 is
  // called "Gamma correction".
  return TSTR(blocks[i] && blocks[i]->ID() != 0 ? "Gamma correction" : "Parameters");
}

int KeloColor::NumParamBlocks() { return (blocks[0] ? 1 : 0) + (blocks[1] ? 1 : 0); }

IParamBlock2* KeloColor::GetParamBlock(int i) {
  // If slot 0 is empty, index 0 falls back to slot 1, so a lone block is always reachable at index
  // 0.
  if (i == 0) return blocks[0] ? blocks[0] : blocks[1];
  return i == 1 ? blocks[1] : nullptr;
}

IParamBlock2* KeloColor::GetParamBlockByID(BlockID id) {
  for (IParamBlock2* block : blocks) {
    if (block && block->ID() == id) return block;
  }
  return nullptr;
}

RefResult KeloColor::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) {
  // Only change messages from one of the two blocks matter; everything else is acknowledged
  // untouched.
  if (message != REFMSG_CHANGE || !target || (target != blocks[0] && target != blocks[1])) return REF_SUCCEED;
  // An empty validity makes the next Update read the blocks again.
  ivalid.SetEmpty();
  auto* sender = static_cast<IParamBlock2*>(target);
  const ParamID id = sender->LastNotifyParamID();
  classDesc().InvalidateUI(&colorParamBlockDesc(), id, -1);
  if (IParamMap2* map = sender->GetMap(0)) {
    // The swatch and the three channels show the same colour, so a change to either side refreshes
    // the other.
    if (id == pb_red || id == pb_green || id == pb_blue) map->Invalidate(pb_color);
    if (id == pb_color) {
      for (ParamID channel : {pb_red, pb_green, pb_blue}) map->Invalidate(channel);
    }
  }
  // The swatch is shown through the gamma, so a gamma change refreshes the colour block's swatch
  // as well as the changed gamma control.
  if (sender->ID() == kGammaBlock) {
    IParamBlock2* color = GetParamBlockByID(kColorBlock);
    if (IParamMap2* colorMap = color ? color->GetMap(0) : nullptr) colorMap->Invalidate(pb_color);
    if (IParamMap2* map = sender->GetMap(0)) map->Invalidate(id);
  }
  return REF_SUCCEED;
}

void KeloColor::Update(TimeValue t, Interval& valid) {
  // Each GetValue narrows ivalid to the span over which that parameter is constant. For example,
  // channels of 0.5 with a multiplier of 2 cache 1.0, while alpha is left unmultiplied.
  if (!ivalid.InInterval(t)) {
    ivalid = FOREVER;
    if (IParamBlock2* color = GetParamBlockByID(kColorBlock)) {
      float multiplier = 1.0f;
      color->GetValue(pb_red, t, cached.r, ivalid);
      color->GetValue(pb_green, t, cached.g, ivalid);
      color->GetValue(pb_blue, t, cached.b, ivalid);
      color->GetValue(pb_alpha, t, cached.a, ivalid);
      color->GetValue(pb_rgb_multiplier, t, multiplier, ivalid);
      cached.r *= multiplier;
      cached.g *= multiplier;
      cached.b *= multiplier;
    } else {
      // Without a colour block, the cache falls back to opaque mid-grey, valid forever.
      cached = AColor(0.5f, 0.5f, 0.5f, 1.0f);
    }
  }
  // The caller's interval is narrowed, never widened.
  valid &= ivalid;
}

AColor KeloColor::EvalColor(ShadeContext& sc) {
  handOnGBufferId(sc);
  // This returns the cache as is, so before the first Update the answer is the initial grey.
  return cached;
}

float KeloColor::EvalMono(ShadeContext& sc) {
  const AColor c = EvalColor(sc);
  // This is the mean of r, g and b with alpha ignored; for example, (-0.25, -0.5, -0.5) gives
  // -1.25 / 3.
  return (c.r + c.g + c.b) / 3.0f;
}

Point3 KeloColor::EvalNormalPerturb(ShadeContext& sc) {
  handOnGBufferId(sc);
  return Point3(0.0f, 0.0f, 0.0f);
}

ParamDlg* KeloColor::CreateParamDlg(HWND editor, IMtlParams* imp) { return new KeloColorParamDlg(this, editor, imp); }

// A failure in the base data returns before the gamma chunk is begun.
IOResult KeloColor::Save(ISave* isave) {
  const IOResult base = saveBaseData(*this, isave);
  if (base != IO_OK) return base;
  ULONG written = 0;
  isave->BeginChunk(kGammaChunk);
  // The chunk holds the mode's bytes, then the value's. The second write is skipped once the first
  // fails, while EndChunk still closes the chunk, and the first failure is returned.
  IOResult result = isave->Write(&gammaSettings.mode, sizeof gammaSettings.mode, &written);
  if (result == IO_OK) result = isave->Write(&gammaSettings.value, sizeof gammaSettings.value, &written);
  isave->EndChunk();
  return result;
}

// The gamma chunk starts from the defaults and takes each field it holds whole, made safe.
IOResult KeloColor::Load(ILoad* iload) {
  return loadBaseData(*this, iload, [](ILoad* chunk) {
    // Chunks other than the gamma chunk are passed over with IO_OK.
    if (chunk->CurChunkID() != kGammaChunk) return IO_OK;
    // Resetting first means a short chunk leaves the defaults in its missing fields, not the
    // previous scene's settings.
    gammaSettings = GammaSettings();
    ULONG read = 0;
    int mode = 0;
    float value = 0.0f;
    // The mode is taken only when all of its bytes were read; three bytes leave the default mode.
    if (chunk->Read(&mode, sizeof mode, &read) == IO_OK && read == sizeof mode)
      gammaSettings.mode = loadedGammaMode(mode);
    // The value is read even if the mode read failed, and its result is the one returned. For
    // example, a seven-byte chunk keeps mode 2 but answers IO_ERROR with the default gamma.
    const IOResult result = chunk->Read(&value, sizeof value, &read);
    if (result == IO_OK && read == sizeof value) gammaSettings.value = loadedGammaValue(value);
    return result;
  });
}
