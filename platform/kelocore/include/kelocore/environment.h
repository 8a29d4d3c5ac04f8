// What rays that leave the scene see: a constant colour or a texture looked up by direction.
#pragma once

#include <functional>

#include "color.h"
#include "vector.h"

namespace KUtils {

class Environment {
 public:
  using Lookup = std::function<Color(const Vector& dir)>;

  void setConstant(const Color& c) { constant_ = c; lookup_ = nullptr; }
  void setTexture(Lookup lookup) { lookup_ = std::move(lookup); }
  Color eval(const Vector& dir) const { return lookup_ ? lookup_(dir) : constant_; }

 private:
  Color constant_;
  Lookup lookup_;
};

}  // namespace KUtils
