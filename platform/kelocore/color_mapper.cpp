// The renderer's colour mapper.
#include "kelocore/color_mapper.h"

#include "kelocore/frame_interfaces.h"
#include "kelocore/renderer.h"

namespace KUtils {

// Alpha stays as it was; only the colour part is mapped.
void KeloColorMapper::mapColors(AColor* colors, int count) const {
  for (int i = 0; i < count; ++i)
    colors[i] = AColor(mapColor(colors[i].color()), colors[i].a);
}

void KeloColorMapper::mapColors(Color* colors, int count) const {
  for (int i = 0; i < count; ++i)
    colors[i] = mapColor(colors[i]);
}

void KeloColorMapper::frameBegin(KeloRenderer* renderer) {
  // This resets each frame, so a renderer with no interface source or no ColorMultipliers leaves
  // colours unscaled instead of keeping the last frame's multipliers.
  exposure_ = Color(1.0f);
  InterfaceSource* source = renderer ? renderer->getInterfaceSource() : nullptr;
  if (!source)
    return;
  if (const auto* m = static_cast<const ColorMultipliers*>(source->getInterface(ColorMultipliers::interfaceId)))
    exposure_ = Color(m->r, m->g, m->b);
}

void* FrameInterfaces::getInterface(int id) {
  // Only the ColorMultipliers id is answered; any other id gets null.
  return id == ColorMultipliers::interfaceId ? &core_.colorMultipliers() : nullptr;
}

}  // namespace KUtils
