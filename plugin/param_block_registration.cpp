/*
 * The caller's flag keeps initPBlockDesc to one call.
 */
#include "plugin/param_block_registration.h"

#include <kelorender.h>

void initPBlockDescOnce(ParamBlockDesc2& desc, int& registered) {
  if (registered) return;
  initPBlockDesc(desc);
  registered = 1;
}
