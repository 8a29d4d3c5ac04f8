// Interface queries an object does not answer itself.
#include "host/animatable.h"

void* Animatable::GetInterface(ULONG) { return nullptr; }
BaseInterface* Animatable::GetInterface(Interface_ID) { return nullptr; }
