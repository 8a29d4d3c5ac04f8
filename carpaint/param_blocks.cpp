/*
 * Defines the two materials' parameter-block descriptors as function-local statics, so each is
 * built, and its takeControlId() calls run, at its first call. Both blocks share the flake-layer,
 * options, flake-texture and environment-slot row macros, so those rows are declared once. Only
 * the sub-texture numbers passed to the macros differ between the blocks. A spinner row takes two
 * control ids and every other control takes one, giving the car paint 86 ids and the flakes block
 * 41.
 */
#include "carpaint/param_blocks.h"

#include "carpaint/class_descs.h"
#include "carpaint/flake_param_rows.h"
#include "carpaint/param_ids.h"
#include "carpaint/resource.h"
#include "plugin/control_ids.h"

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list,
// which would read an integer in a float's place wrongly.

const Color& flakeColorDefault() {
  // A function-local static, so the colour is constructed at its first call and its address stays
  // valid for as long as a descriptor refers to it.
  static const Color color(0.3f, 0.4f, 0.8f);
  return color;
}

// The count after the reference number (5) must equal the number of map entries that follow it. In
// KELO_WEIGHTED_TEXMAP_ROWS the number is the slot's sub-texture number and the last float is its
// multiplier's default. KELO_FLAKE_TEXMAP_ROWS(3) gives the flake colour, glossiness and
// orientation slots 3, 4 and 5.
ParamBlockDesc2& carPaintParamBlockDesc() {
  // Static, so the addresses passed after p_default outlive this call.
  static const Color kBaseColorDefault(0.3f, 0.4f, 0.5f);
  static const Color kCoatColorDefault(1.0f, 1.0f, 1.0f);
  // A braced list evaluates left to right, so the control ids follow the declaration order.
  static ParamBlockDesc2 desc{
    0, "KeloCarPaint parameters", 0, &carPaintClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI + P_MULTIMAP,
    0,  // the block is reference 0
    5,
    kBaseLayerMap, 0, IDS_BASE_LAYER, 0, 0, nullptr,
    kFlakeLayerMap, 0, IDS_FLAKE_LAYER, 0, 0, nullptr,
    kCoatLayerMap, 0, IDS_COAT_LAYER, 0, 0, nullptr,
    kOptionsMap, 0, IDS_OPTIONS, 0, 0, nullptr,
    kTexturesMap, 0, IDS_TEXTURES, 0, 0, nullptr,
    pb_base_color, "base_color", TYPE_RGBA, P_ANIMATABLE, 0,
      p_default, &kBaseColorDefault,
      p_ui, kBaseLayerMap, TYPE_COLORSWATCH, takeControlId(),
      p_end,
    pb_base_reflection, "base_reflection", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.5f, p_range, 0.0f, 1.0f,
      p_ui, kBaseLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_base_glossiness, "base_glossiness", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.6f, p_range, 0.0f, 1.0f,
      p_ui, kBaseLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_base_trace_reflections, "base_trace_reflections", TYPE_BOOL, 0, 0,
      p_default, TRUE,
      p_ui, kBaseLayerMap, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    KELO_FLAKE_LAYER_ROWS,
    pb_flake_trace_reflections, "flake_trace_reflections", TYPE_BOOL, 0, 0,
      p_default, TRUE,
      p_ui, kFlakeLayerMap, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    pb_coat_color, "coat_color", TYPE_RGBA, P_ANIMATABLE, 0,
      p_default, &kCoatColorDefault,
      p_ui, kCoatLayerMap, TYPE_COLORSWATCH, takeControlId(),
      p_end,
    pb_coat_strength, "coat_strength", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 0.05f, p_range, 0.0f, 1.0f,
      p_ui, kCoatLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.01f,
      p_end,
    pb_coat_glossiness, "coat_glossiness", TYPE_FLOAT, P_ANIMATABLE, 0,
      p_default, 1.0f, p_range, 0.0f, 1.0f,
      p_ui, kCoatLayerMap, TYPE_SPINNER, EDITTYPE_FLOAT, takeControlId(), takeControlId(), 0.1f,
      p_end,
    pb_coat_trace_reflections, "coat_trace_reflections", TYPE_BOOL, 0, 0,
      p_default, TRUE,
      p_ui, kCoatLayerMap, TYPE_SINGLECHEKBOX, takeControlId(),
      p_end,
    KELO_OPTIONS_ROWS,
    KELO_WEIGHTED_TEXMAP_ROWS(base_color, 0, 100.0f),
    KELO_WEIGHTED_TEXMAP_ROWS(base_reflection, 1, 100.0f),
    KELO_WEIGHTED_TEXMAP_ROWS(base_glossiness, 2, 100.0f),
    KELO_WEIGHTED_TEXMAP_ROWS(base_bump, 11, 30.0f),
    KELO_FLAKE_TEXMAP_ROWS(3),
    KELO_WEIGHTED_TEXMAP_ROWS(coat_color, 6, 100.0f),
    KELO_WEIGHTED_TEXMAP_ROWS(coat_strength, 7, 100.0f),
    KELO_WEIGHTED_TEXMAP_ROWS(coat_glossiness, 9, 100.0f),
    KELO_WEIGHTED_TEXMAP_ROWS(coat_bump, 8, 30.0f),
    KELO_TEXMAP_SLOT_ROWS(environment_override, 10),
    p_end};
  // Every later call returns this same descriptor without taking new control ids, since a static's
  // initialiser runs once.
  return desc;
}

ParamBlockDesc2& flakesParamBlockDesc() {
  // The same shared rows as the car paint's, with the flake texture slots numbered from 0 and the
  // environment override as slot 3, after the three flake slots.
  static ParamBlockDesc2 desc{
    0, "KeloFlakes parameters", 0, &flakesClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI + P_MULTIMAP,
    0,  // the block is reference 0
    3,
    kFlakeLayerMap, 0, IDS_FLAKE_LAYER, 0, 0, nullptr,
    kOptionsMap, 0, IDS_OPTIONS, 0, 0, nullptr,
    kTexturesMap, 0, IDS_TEXTURES, 0, 0, nullptr,
    KELO_FLAKE_LAYER_ROWS,
    KELO_OPTIONS_ROWS,
    KELO_FLAKE_TEXMAP_ROWS(0),
    KELO_TEXMAP_SLOT_ROWS(environment_override, 3),
    p_end};
  // Returns the one descriptor built at the first call.
  return desc;
}
