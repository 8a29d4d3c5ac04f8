// The renderer's host plug-in, as the plug-in libraries see it.
#pragma once

#include "kelorender/pblock_init.h"
#include "kelorender/kelo_shade_context.h"
#include "kelorender/render_mtl.h"
#include "kelorender/render_object.h"
#include "kelorender/static_mesh_info.h"
#include "kelorender/template_generator.h"
