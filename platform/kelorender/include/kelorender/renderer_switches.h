// The renderer's settings interface that the current renderer answers by id: two switches of how lights and
// skies compute their colours.
#pragma once

#include "host/interfaces.h"

namespace KUtils {

class KRendererSwitches : public BaseInterface {
 public:
  static constexpr ULONG idA = 0x08c17f84, idB = 0x1747358c;
  Interface_ID GetID() override { return Interface_ID(idA, idB); }
  // Colours are converted normalised to white.
  virtual bool getNormalizeToWhite() = 0;
  // Light values are physical: the exposure control scales them.
  virtual bool getPhysicalUnits() = 0;
};

}  // namespace KUtils
