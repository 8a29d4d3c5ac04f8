// Interface of a shaded instance (asked for by id through the context's instance object): conversion of world-space
// points and vectors at the context's hit into the instance's object space.
#pragma once

#include "vector.h"

namespace KUtils {

class KeloContext;

class ObjectSpaceConversion {
 public:
  static constexpr int interfaceId = 0x77915061;

  virtual Vector pointToObject(const KeloContext& rc, const Vector& p) const = 0;
  virtual Vector vectorToObject(const KeloContext& rc, const Vector& v) const = 0;

 protected:
  ~ObjectSpaceConversion() = default;
};

}  // namespace KUtils
