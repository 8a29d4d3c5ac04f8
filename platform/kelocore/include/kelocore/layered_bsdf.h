// A BSDF made of layers stacked from the top down, each a BSDF of its own.
//
// Layer weights and transparency:
// - setBSDF(i, bsdf, pass, flags): `pass` is the part of the light that layer i lets through to the layers below
//   untouched; the rest, 1 - pass, meets the layer's own BRDF, which lets its own transparency t_i of that through.
//   So layer i passes pass_i + (1 - pass_i) t_i on, and its own answers count with 1 - pass_i: a layer never sends
//   on and reflects more light than reaches it.
// - With R_i the light reaching layer i (white for layer 0, R_i (pass_i + (1 - pass_i) t_i) for the next one), the
//   weight of layer i is R_i (1 - pass_i). Every answer of the stack is the weighted sum of its layers' answers:
//   eval, getLightMult, getDiffuseColor and the forward trace.
// - The layers' own changes to the light (eval and getLightMult multiply it by the layer's transparency) are made
//   on copies; the stack then multiplies the caller's light by the stack's transparency, set with setTransparency.
//   getTransparency answers that transparency, getOpacity one minus it.
// - The stack answers its layers as sub-BRDFs, each with its weight, so that the renderer samples them one by one;
//   the stack itself makes no child context.
#pragma once

#include "brdf_sampler.h"
#include "table.h"

namespace KUtils {

class LayeredBSDF : public BRDFSampler, public BSDFSampler {
 public:
  static constexpr int maxLayers = 8;

  LayeredBSDF() = default;
  virtual ~LayeredBSDF() = default;

  // Starts a new set-up with n layers (at most maxLayers); every layer is empty until setBSDF.
  void setNumBSDFs(const KeloContext& rc, int n, int flags);
  void setTransparency(const Color& transparency) { transparency_ = transparency; }
  void setBSDF(int i, BSDFSampler* bsdf, const Color& pass, int flags);
  // Render-channel ids that the forward trace writes the stack's result colour to.
  void setRenderChannels(const Table<int, 100>& channels) { channels_ = &channels; }

  // The weight of layer i for the side last asked with getBRDF.
  Color layerWeight(int i) const;

  // BRDFSampler
  Color getDiffuseColor(Color& mult) override;
  Color getLightMult(Color& mult) override;
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
             int flags) override;
  void traceForward(KeloContext& rc, int allowDiffuse) override;
  int getNumSamples(const KeloContext& rc) override;
  Color getTransparency(const KeloContext&) override { return transparency_; }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }
  int getNumSubBRDFs() override;
  BRDFSampler* getSubBRDF(int i, Color& weight) override;

  // BSDFSampler
  BRDFSampler* getBRDF(BSDFSide side) override;

 private:
  struct Layer {
    BSDFSampler* bsdf = nullptr;
    BRDFSampler* brdf = nullptr;
    Color pass;
    Color weight;
  };
  // Fills each layer's BRDF for the side and its weight.
  void resolve(const KeloContext* rc, BSDFSide side);

  Layer layers_[maxLayers];
  int count_ = 0;
  Color transparency_;
  const Table<int, 100>* channels_ = nullptr;
  const KeloContext* context_ = nullptr;
};

}  // namespace KUtils
