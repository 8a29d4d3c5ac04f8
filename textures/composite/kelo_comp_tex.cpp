/*
 * Implements the composite texture. One parameter block holds both sources and the operator, and
 * Update copies them into a cache that the Eval methods read without touching the block. Until the
 * first Update the operator is -1, so every result is zero. Each Eval asks A and B for the same
 * quantity, uses zero for a missing source, and hands the pair to the operators in operators.h.
 */
#include "textures/composite/kelo_comp_tex.h"

#include "textures/composite/class_desc.h"
#include "textures/composite/operators.h"
#include "textures/composite/param_ids.h"

KeloCompTex::KeloCompTex() : TextureGlue(keloCompTexClassDesc) { keloCompTexClassDesc.MakeAutoParamBlocks(this); }

IParamBlock2* KeloCompTex::GetParamBlockByID(BlockID id) {
  // The texture has only one block, so any id other than that block's own gives null.
  return pblock && pblock->ID() == id ? pblock : nullptr;
}

Animatable* KeloCompTex::SubAnim(int i) {
  switch (i) {
    case 0: return pblock;
    // Sub-anims 1 and 2 are the source textures, read from the block at time 0.
    case 1: return pblock ? pblock->GetTexmap(pb_sourceA, 0) : nullptr;
    case 2: return pblock ? pblock->GetTexmap(pb_sourceB, 0) : nullptr;
    default: return nullptr;
  }
}

TSTR KeloCompTex::SubAnimName(int i) {
  switch (i) {
    case 0: return TSTR("Params");
    case 1: return TSTR("SourceA");
    case 2: return TSTR("SourceB");
    default: return TSTR("???");
  }
}

Texmap* KeloCompTex::GetSubTexmap(int i) {
  // Index 0 selects A; every other index selects B.
  return pblock ? pblock->GetTexmap(i == 0 ? pb_sourceA : pb_sourceB, 0) : nullptr;
}

void KeloCompTex::SetSubTexmap(int i, Texmap* map) {
  if (pblock) pblock->SetValue(i == 0 ? pb_sourceA : pb_sourceB, 0, map);
}

void KeloCompTex::clearCache() {
  textureA = textureB = nullptr;
  op = -1;
}

void KeloCompTex::Update(TimeValue t, Interval& valid) {
  // The cache is reread only when t falls outside it. The new interval runs from minus infinity to
  // t and is narrowed by each GetValue and by each source's Update, so any later time always
  // rereads.
  if (!ivalid.InInterval(t)) {
    ivalid = Interval(TIME_NegInfinity, t);
    clearCache();
    if (pblock) {
      pblock->GetValue(pb_sourceA, t, textureA, ivalid);
      pblock->GetValue(pb_sourceB, t, textureB, ivalid);
      pblock->GetValue(pb_operator, t, op, ivalid);
    }
    if (textureA) textureA->Update(t, ivalid);
    if (textureB) textureB->Update(t, ivalid);
  }
  // The cached interval narrows the caller's interval even when nothing was reread.
  valid &= ivalid;
}

AColor KeloCompTex::EvalColor(ShadeContext& sc) {
  handOnGBufferId(sc);
  const AColor a = textureA ? textureA->EvalColor(sc) : AColor(0.0f, 0.0f, 0.0f, 0.0f);
  const AColor b = textureB ? textureB->EvalColor(sc) : AColor(0.0f, 0.0f, 0.0f, 0.0f);
  return applyOperator(op, a, b);
}

float KeloCompTex::EvalMono(ShadeContext& sc) {
  handOnGBufferId(sc);
  const float a = textureA ? textureA->EvalMono(sc) : 0.0f;
  const float b = textureB ? textureB->EvalMono(sc) : 0.0f;
  return applyOperator(op, a, b);
}

Point3 KeloCompTex::EvalNormalPerturb(ShadeContext& sc) {
  handOnGBufferId(sc);
  const Point3 nA = textureA ? textureA->EvalNormalPerturb(sc) : Point3(0.0f, 0.0f, 0.0f);
  const Point3 nB = textureB ? textureB->EvalNormalPerturb(sc) : Point3(0.0f, 0.0f, 0.0f);
  // The monos are needed because Difference, Multiply, Divide, Minimum and Maximum use them to
  // choose or weight the two perturbations.
  const float a = textureA ? textureA->EvalMono(sc) : 0.0f;
  const float b = textureB ? textureB->EvalMono(sc) : 0.0f;
  return perturbOperator(op, nA, nB, a, b);
}

ParamDlg* KeloCompTex::CreateParamDlg(HWND editor, IMtlParams* imp) {
  return keloCompTexClassDesc.CreateParamDlgs(editor, imp, this);
}
