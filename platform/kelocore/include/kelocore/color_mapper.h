// The colour mapper turns the rendered colours into the image's. The renderer's own multiplies them by the colour
// multipliers of the frame (see frame_interfaces.h), which it takes at every frame start.
#pragma once

#include "color.h"

namespace KUtils {

class KeloRenderer;

class ColorMapper {
 public:
  virtual ~ColorMapper() = default;
  virtual Color mapColor(const Color& c) const = 0;
  virtual void mapColors(AColor* colors, int count) const = 0;
  virtual void mapColors(Color* colors, int count) const = 0;
  // How the mapped colour changes with each channel of the rendered one at c.
  virtual Color getDerivative(const Color& c) const = 0;
  // Whether the background is mapped too.
  virtual int affectBackground() const = 0;
  // One number for the mapping's scale, for cut-offs that compare light against what will show.
  virtual float getMultiplier() const = 0;
};

class KeloColorMapper : public ColorMapper {
 public:
  Color mapColor(const Color& c) const override { return c * exposure_; }
  void mapColors(AColor* colors, int count) const override;
  void mapColors(Color* colors, int count) const override;
  Color getDerivative(const Color&) const override { return exposure_; }
  int affectBackground() const override { return 1; }
  float getMultiplier() const override { return exposure_.intensity(); }

  // Hooks a mapper that stands for another object may use; the renderer's own does nothing on them.
  virtual int beginUse() { return 1; }
  virtual int endUse() { return 1; }
  // Takes the frame's colour multipliers from the renderer (1 when it has none).
  virtual void frameBegin(KeloRenderer* renderer);
  virtual void frameEnd(KeloRenderer*) {}
  virtual void renderBegin(KeloRenderer*) {}
  virtual void renderEnd(KeloRenderer*) {}
  // The per-channel scale of the current frame.
  virtual Color getExposure() const { return exposure_; }

 private:
  Color exposure_{1.0f, 1.0f, 1.0f};
};

}  // namespace KUtils
