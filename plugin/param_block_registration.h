// Hands a class's parameter-block descriptor to the renderer once per process, before its first block is made.
#pragma once

#include <hostsdk.h>

// registered: the class's flag, 0 until the descriptor has been handed over.
void initPBlockDescOnce(ParamBlockDesc2& desc, int& registered);
