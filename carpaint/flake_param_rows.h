// Pieces of parameter-block declarations that the car paint's and the flakes material's blocks share, each row
// written once. A piece is a run of rows inside a ParamBlockDesc2 declaration, so it is a macro; the control ids
// follow the order in which a block lists its pieces.
#pragma once

#include "carpaint/param_ids.h"
#include "carpaint/resource.h"
#include "plugin/control_ids.h"

// The flake colour both materials start with.
const Color& flakeColorDefault();

// A texture slot: its map button (sub-texture subTexNo) and its on switch.
#define KELO_TEXMAP_SLOT_ROWS(name, subTexNo)                                         \
  pb_texmap_##name, "texmap_" #name, TYPE_TEXMAP, 0, 0,                               \
    p_subtexno, subTexNo,                                                             \
    p_ui, kTexturesMap, TYPE_TEXMAPBUTTON, takeControlId(),                           \
    p_end,                                                                            \
  pb_texmap_##name##_on, "texmap_" #name "_on", TYPE_BOOL, 0, 0,                      \
    p_default, TRUE,                                                                  \
    p_ui, kTexturesMap, TYPE_SINGLECHEKBOX, takeControlId(),                          \
    p_end

// A texture slot with the percentage its map is blended in by.
#define KELO_WEIGHTED_TEXMAP_ROWS(name, subTexNo, multiplierDefault)                                  \
  KELO_TEXMAP_SLOT_ROWS(name, subTexNo),                                                               \
  pb_texmap_##name##_multiplier, "texmap_" #name "_multiplier", TYPE_FLOAT, P_ANIMATABLE, 0,          \
    p_default, multiplierDefault, p_range, 0.0f, 100.0f,                                               \
    p_ui, kTexturesMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 1.0f,          \
    p_end

// The flake layer's rows, in the flake layer's roll-out.
#define KELO_FLAKE_LAYER_ROWS                                                                          \
  pb_flake_color, "flake_color", TYPE_RGBA, P_ANIMATABLE, 0,                                           \
    p_default, &flakeColorDefault(),                                                                   \
    p_ui, kFlakeLayerMap, TYPE_COLORSWATCH, takeControlId(),                                           \
    p_end,                                                                                             \
  pb_flake_glossiness, "flake_glossiness", TYPE_FLOAT, P_ANIMATABLE, 0,                                \
    p_default, 0.8f, p_range, 0.0f, 1.0f,                                                              \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,        \
    p_end,                                                                                             \
  pb_flake_orientation, "flake_orientation", TYPE_FLOAT, P_ANIMATABLE, 0,                              \
    p_default, 0.3f, p_range, 0.0f, 1.0f,                                                              \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,        \
    p_end,                                                                                             \
  pb_flake_density, "flake_density", TYPE_FLOAT, P_ANIMATABLE, 0,                                      \
    p_default, 0.5f, p_range, 0.0f, 4.0f,                                                              \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,        \
    p_end,                                                                                             \
  pb_flake_scale, "flake_scale", TYPE_FLOAT, P_ANIMATABLE, 0,                                          \
    p_default, 0.01f, p_range, 1e-9f, 1e9f,                                                            \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.01f,       \
    p_end,                                                                                             \
  pb_flake_size, "flake_size", TYPE_FLOAT, P_ANIMATABLE, 0,                                            \
    p_default, 0.5f, p_range, 0.0f, 1e9f,                                                              \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,        \
    p_end,                                                                                             \
  pb_flake_seed, "flake_seed", TYPE_INT, 0, 0,                                                         \
    p_default, 1, p_range, 1, 65536,                                                                   \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,          \
    p_end,                                                                                             \
  pb_flake_filtering, "flake_filtering", TYPE_INT, 0, 0,                                               \
    p_default, 1, p_range, 0, 1,                                                                       \
    p_ui, kFlakeLayerMap, TYPE_INTLISTBOX, takeControlId(), 2, IDS_SIMPLE, IDS_DIRECTIONAL,            \
    p_end,                                                                                             \
  pb_flake_map_size, "flake_map_size", TYPE_INT, 0, 0,                                                 \
    p_default, 1024, p_range, 32, 8192,                                                                \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,          \
    p_end,                                                                                             \
  pb_flake_mapping_type, "flake_mapping_type", TYPE_INT, 0, 0,                                         \
    p_default, 0, p_range, 0, 1,                                                                       \
    p_ui, kFlakeLayerMap, TYPE_INTLISTBOX, takeControlId(), 2, IDS_EXPLICIT_UVW_CHANNEL,               \
      IDS_TRIPLANAR_FROM_OBJECT_XYZ,                                                                   \
    p_end,                                                                                             \
  pb_flake_map_channel, "flake_map_channel", TYPE_INT, 0, 0,                                           \
    p_default, 1, p_range, 0, 100,                                                                     \
    p_ui, kFlakeLayerMap, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,          \
    p_end

// The options roll-out: tracing, sides, sampling and the environment's priority.
#define KELO_OPTIONS_ROWS                                                                              \
  pb_trace_reflections, "trace_reflections", TYPE_BOOL, 0, 0,                                          \
    p_default, TRUE,                                                                                   \
    p_ui, kOptionsMap, TYPE_SINGLECHEKBOX, takeControlId(),                                            \
    p_end,                                                                                             \
  pb_double_sided, "double_sided", TYPE_BOOL, 0, 0,                                                    \
    p_default, TRUE,                                                                                   \
    p_ui, kOptionsMap, TYPE_SINGLECHEKBOX, takeControlId(),                                            \
    p_end,                                                                                             \
  pb_subdivs, "subdivs", TYPE_INT, P_ANIMATABLE, 0,                                                    \
    p_default, 8, p_range, 1, 1000,                                                                    \
    p_ui, kOptionsMap, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,             \
    p_end,                                                                                             \
  pb_cutoff_threshold, "cutoff_threshold", TYPE_FLOAT, P_ANIMATABLE, 0,                                \
    p_default, 0.001f, p_range, 0.0f, 1.0f,                                                            \
    p_ui, kOptionsMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.001f,         \
    p_end,                                                                                             \
  pb_environment_priority, "environment_priority", TYPE_INT, 0, 0,                                     \
    p_default, 0, p_range, -1000, 1000,                                                                \
    p_ui, kOptionsMap, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,             \
    p_end

// The flake layer's three texture slots, from sub-texture firstSubTexNo on.
#define KELO_FLAKE_TEXMAP_ROWS(firstSubTexNo)                                   \
  KELO_WEIGHTED_TEXMAP_ROWS(flake_color, (firstSubTexNo), 100.0f),               \
  KELO_WEIGHTED_TEXMAP_ROWS(flake_glossiness, (firstSubTexNo) + 1, 100.0f),      \
  KELO_WEIGHTED_TEXMAP_ROWS(flake_orientation, (firstSubTexNo) + 2, 100.0f)
