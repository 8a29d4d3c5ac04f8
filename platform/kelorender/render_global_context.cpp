// The render global context of the render in progress.
#include "kelorender/render_global_context.h"

#include <kelocore.h>

#include <atomic>

namespace KUtils {

namespace {

std::atomic<KRenderGlobalContext*> current{nullptr};

}  // namespace

int KRenderGlobalContext::getNumThreads() const { return renderer_.getNumThreads(); }

KRenderGlobalContext* getRenderGlobalContext() { return current.load(); }

CurrentRenderGlobalContext::CurrentRenderGlobalContext(KRenderGlobalContext& context)
    : previous_(current.exchange(&context)) {}

CurrentRenderGlobalContext::~CurrentRenderGlobalContext() { current.store(previous_); }

}  // namespace KUtils
