// initPBlockDesc: counted per descriptor, so tests can see it run once per class.
#include "kelorender/pblock_init.h"

#include "kelorender_control.h"

#include <map>
#include <mutex>

namespace {

struct Calls {
  std::mutex lock;
  std::map<const ParamBlockDesc2*, int> perDesc;
};

Calls& calls() {
  static Calls instance;
  return instance;
}

}  // namespace

void initPBlockDesc(ParamBlockDesc2& desc) {
  Calls& all = calls();
  std::lock_guard<std::mutex> guard(all.lock);
  ++all.perDesc[&desc];
}

namespace KeloRenderControl {

int InitPBlockDescCalls(const ParamBlockDesc2* desc) {
  Calls& all = calls();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = all.perDesc.find(desc);
  return it == all.perDesc.end() ? 0 : it->second;
}

}  // namespace KeloRenderControl
