// The renderer core library's public interface, as the plug-ins see it.
#pragma once

#include "kelocore/color.h"
#include "kelocore/resource.h"
#include "kelocore/table.h"
#include "kelocore/thread_manager.h"
#include "kelocore/vector.h"
