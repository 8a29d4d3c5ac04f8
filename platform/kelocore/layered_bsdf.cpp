// The layered BSDF: weighted sums of its layers' answers (weights and transparency in the header).
#include "kelocore/layered_bsdf.h"

#include <algorithm>

#include "kelocore/context.h"
#include "kelocore/render_channels.h"

namespace KUtils {

// Clears every layer slot and keeps n within [0, maxLayers]; rc is kept for the resolve that
// getBRDF runs.
void LayeredBSDF::setNumBSDFs(const KeloContext& rc, int n, int) {
  count_ = std::clamp(n, 0, maxLayers);
  for (Layer& layer : layers_)
    layer = Layer();
  context_ = &rc;
}

// An index out of range is ignored; the layer's BRDF stays null until resolve picks one for a
// side.
void LayeredBSDF::setBSDF(int i, BSDFSampler* bsdf, const Color& pass, int) {
  if (i < 0 || i >= count_)
    return;
  layers_[i].bsdf = bsdf;
  layers_[i].brdf = nullptr;
  layers_[i].pass = pass;
}

// reaching is the light that gets past all layers above. A layer's weight is reaching times what
// its pass colour stops, and what goes on is pass plus that stopped part times the BRDF's own
// transparency, which is added only with rc. In the test stack: coat pass 0.75 weighs 0.25 and
// leaves 0.75; flakes pass 0.5 weigh 0.375 and leave 0.375; base weighs 0.375.
void LayeredBSDF::resolve(const KeloContext* rc, BSDFSide side) {
  Color reaching(1.0f);
  for (int i = 0; i < count_; ++i) {
    Layer& layer = layers_[i];
    layer.brdf = layer.bsdf ? layer.bsdf->getBRDF(side) : nullptr;
    const Color met = Color(1.0f) - layer.pass;
    layer.weight = reaching * met;
    Color passed = layer.pass;
    if (layer.brdf && rc)
      passed += met * layer.brdf->getTransparency(*rc);
    reaching *= passed;
  }
}

Color LayeredBSDF::layerWeight(int i) const { return i >= 0 && i < count_ ? layers_[i].weight : Color(0.0f); }

// Weights are resolved again for the side on every call; the stack is the BRDF when any layer has
// one.
BRDFSampler* LayeredBSDF::getBRDF(BSDFSide side) {
  resolve(context_, side);
  for (int i = 0; i < count_; ++i)
    if (layers_[i].brdf)
      return this;
  return nullptr;
}

// Each layer works on its own weighted copy of mult; the caller's mult is then scaled by the
// stack's transparency alone.
Color LayeredBSDF::getDiffuseColor(Color& mult) {
  Color sum;
  for (int i = 0; i < count_; ++i) {
    if (!layers_[i].brdf)
      continue;
    Color layerMult = mult * layers_[i].weight;
    sum += layers_[i].brdf->getDiffuseColor(layerMult);
  }
  mult *= transparency_;
  return sum;
}

Color LayeredBSDF::getLightMult(Color& mult) {
  Color sum;
  for (int i = 0; i < count_; ++i) {
    if (!layers_[i].brdf)
      continue;
    Color layerMult = mult * layers_[i].weight;
    sum += layers_[i].brdf->getLightMult(layerMult);
  }
  mult *= transparency_;
  return sum;
}

Color LayeredBSDF::eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
                        int flags) {
  Color sum;
  for (int i = 0; i < count_; ++i) {
    if (!layers_[i].brdf)
      continue;
    Color layerLight = light * layers_[i].weight;
    Color layerOrig = origLight * layers_[i].weight;
    sum += layers_[i].brdf->eval(rc, dir, layerLight, layerOrig, lightDensity, flags);
  }
  light *= transparency_;
  origLight *= transparency_;
  return sum;
}

// Layers with no BRDF or no positive weight are skipped. Each layer's rc.resultColor is weighted
// at once, before the next layer overwrites it.
void LayeredBSDF::traceForward(KeloContext& rc, int allowDiffuse) {
  Color sum;
  for (int i = 0; i < count_; ++i) {
    if (!layers_[i].brdf || layers_[i].weight.maxComponent() <= 0.0f)
      continue;
    layers_[i].brdf->traceForward(rc, allowDiffuse);
    sum += layers_[i].weight * rc.resultColor;
  }
  rc.resultColor = sum;
  rc.resultTransparency = rc.resultTransparency2 = transparency_;
  rc.resultOpacity = getOpacity(rc);
  if (channels_ && rc.channelWriter)
    for (int i = 0; i < channels_->count(); ++i)
      if (rc.channelWriter->isWanted((*channels_)[i]))
        rc.channelWriter->write((*channels_)[i], sum);
}

int LayeredBSDF::getNumSamples(const KeloContext& rc) {
  int samples = 0;
  for (int i = 0; i < count_; ++i)
    if (layers_[i].brdf)
      samples += layers_[i].brdf->getNumSamples(rc);
  return samples;
}

int LayeredBSDF::getNumSubBRDFs() { return count_; }

// Gives null and a zero weight out of range or where a layer has no BRDF.
BRDFSampler* LayeredBSDF::getSubBRDF(int i, Color& weight) {
  if (i < 0 || i >= count_ || !layers_[i].brdf) {
    weight = Color(0.0f);
    return nullptr;
  }
  weight = layers_[i].weight;
  return layers_[i].brdf;
}

}  // namespace KUtils
