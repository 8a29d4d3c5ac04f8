// Interface lists and the shade data's derived answers.
#include "kelocore/shade_interfaces.h"

#include <cmath>
#include <new>

namespace KUtils {

PluginBase::~PluginBase() {
  // Unlinked one by one, so that a long list does not recurse through its nodes' destructors.
  while (head_) {
    std::unique_ptr<Node> node = std::move(head_);
    head_ = std::move(node->next);
    // Only entries added as owned are handed back with releaseInterface; the node itself is freed
    // when node leaves scope.
    if (node->owned)
      node->iface->releaseInterface();
  }
}

int PluginBase::addInterface(PluginInterface* iface, bool owned) {
  // The nothrow new makes a failed allocation return 0 instead of throwing.
  std::unique_ptr<Node> node(new (std::nothrow) Node{iface, owned, nullptr});
  if (!node)
    return 0;
  // New entries go to the head, so findInterface meets the newest one first.
  node->next = std::move(head_);
  head_ = std::move(node);
  return 1;
}

int PluginBase::removeInterface(PluginInterface* iface) {
  // The loop walks the owning links so that a match is spliced out by moving its successor into
  // the link that held it; only the first match goes, and it is not released even if owned.
  for (std::unique_ptr<Node>* link = &head_; *link; link = &(*link)->next)
    if ((*link)->iface == iface) {
      *link = std::move((*link)->next);
      return 1;
    }
  return 0;
}

PluginInterface* PluginBase::findInterface(int id) const {
  for (const Node* node = head_.get(); node; node = node->next.get())
    if (node->iface->supportsInterface(id))
      return node->iface;
  return nullptr;
}

Vector KeloShadeData::getDUVW(const KeloContext& rc, int) const {
  Vector derivs[2];
  getUVWDerivs(rc, derivs);
  // Each component is the larger magnitude of the two derivatives, e.g. x derivatives 0.2 and -0.5
  // give 0.5.
  return Vector(std::max(std::fabs(derivs[0].x), std::fabs(derivs[1].x)),
                std::max(std::fabs(derivs[0].y), std::fabs(derivs[1].y)),
                std::max(std::fabs(derivs[0].z), std::fabs(derivs[1].z)));
}

void KeloShadeData::getUVWBases(const KeloContext& rc, int, Vector bases[3]) const {
  getTextureBases(bases);
  // The third basis is the shading normal, negated when hitSide is nonzero.
  bases[2] = rc.hitSide ? -rc.normal : rc.normal;
}

}  // namespace KUtils
