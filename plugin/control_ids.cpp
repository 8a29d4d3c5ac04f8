/*
 * Defines the shared control id counter that the header declares.
 */
#include "plugin/control_ids.h"

int nextControlId = 100;
