/*
 * Gives the shared light creation mode a new KeloSun and, after each creation, the sky question.
 */
#include "sky/sun_create_mode.h"

#include <new>

#include "sky/kelo_sun.h"

KeloSunCreateMode keloSunCreateMode;

KUtils::KeloLight* KeloSunCreateMode::newLight() { return new (std::nothrow) KeloSun(); }

void KeloSunCreateMode::created(KUtils::KeloLight*) { KUtils::askAddSkyEnvironment(); }
