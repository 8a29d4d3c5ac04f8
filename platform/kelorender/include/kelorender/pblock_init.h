// The renderer's preparation of a parameter-block descriptor, once per class before its first block.
#pragma once

#include "host/paramblock_desc.h"

void initPBlockDesc(ParamBlockDesc2& desc);
