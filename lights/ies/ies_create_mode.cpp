/*
 * Supplies KeloIES lights to the light base's creation mode, wanting a target only when the
 * light's block has targeted on at time 0.
 */
#include "lights/ies/ies_create_mode.h"

#include <new>

#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"

KeloIESCreateMode keloIESCreateMode;

KUtils::KeloLight* KeloIESCreateMode::newLight() { return new (std::nothrow) KeloIES(); }

bool KeloIESCreateMode::wantsTarget(KUtils::KeloLight* light) {
  return light && light->pblock && light->pblock->GetInt(pb_targeted, 0) != 0;
}
