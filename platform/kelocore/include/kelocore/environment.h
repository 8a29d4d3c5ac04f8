// What rays that leave the scene see: a constant colour or a texture looked up for the ray (its direction, and
// its weight for a light seen in the environment).
#pragma once

#include <functional>

#include "color.h"

namespace KUtils {

class KeloContext;

class Environment {
 public:
  using Lookup = std::function<Color(KeloContext& ray)>;

  void setConstant(const Color& c) { constant_ = c; lookup_ = nullptr; }
  void setTexture(Lookup lookup) { lookup_ = std::move(lookup); }
  Color eval(KeloContext& ray) const { return lookup_ ? lookup_(ray) : constant_; }

 private:
  Color constant_;
  Lookup lookup_;
};

}  // namespace KUtils
