/*
 * Defines the single global gamma manager, default-constructed.
 */
#include "host/gamma.h"

GammaMgr gammaMgr;
