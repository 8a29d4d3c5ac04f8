// The render in progress as the host's objects see it, from anywhere: null outside a render.
#pragma once

#include "host/render_global_context.h"

namespace KUtils {

class KeloRenderer;

class KRenderGlobalContext : public RenderGlobalContext {
 public:
  explicit KRenderGlobalContext(KeloRenderer& renderer) : renderer_(renderer) {}
  int getNumThreads() const;

 private:
  KeloRenderer& renderer_;
};

KRenderGlobalContext* getRenderGlobalContext();

// Makes a context the current one for its lifetime (the render driver's).
class CurrentRenderGlobalContext {
 public:
  explicit CurrentRenderGlobalContext(KRenderGlobalContext& context);
  ~CurrentRenderGlobalContext();
  CurrentRenderGlobalContext(const CurrentRenderGlobalContext&) = delete;
  CurrentRenderGlobalContext& operator=(const CurrentRenderGlobalContext&) = delete;

 private:
  KRenderGlobalContext* previous_;
};

}  // namespace KUtils
