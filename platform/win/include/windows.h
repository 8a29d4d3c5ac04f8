// The Windows calls the plug-in libraries make, on this platform's own implementation.
#pragma once

#include "win/controls.h"
#include "win/critical_section.h"
#include "win/dialog.h"
#include "win/files.h"
#include "win/image_list.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/module.h"
#include "win/resources.h"
#include "win/sync.h"
#include "win/system_info.h"
#include "win/types.h"
