/*
 * Checks both parameter-block descriptors against a hand-written table of every parameter. The
 * table gives each parameter's id, name, type, default, range, UI map, control and sub-texture
 * number. expectBlock picks a block's rows by a bitmask and walks them with the descriptor's
 * parameters, index by index. It works out the expected control ids on the way. Further tests
 * check the block headers and map entries, and that the control ids of both blocks, taken in load
 * order, run on without a gap from 100.
 */
#include "carpaint/param_blocks.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "carpaint/class_descs.h"
#include "carpaint/param_ids.h"
#include "carpaint/resource.h"
#include "platform/host/param_def_values.h"

namespace {

// Which blocks hold a row.
enum Blocks { kCarPaint = 1, kFlakes = 2, kBoth = kCarPaint | kFlakes };

// One row of the library's parameter table as the materials' documentation gives it. A texture slot has its own
// sub-texture number in each block.
struct ExpectedParam {
  // A bitmask; a row is in a block when this ANDed with that block's bit is nonzero.
  Blocks blocks;
  ParamID id;
  const char* name;
  ParamType2 type;
  // Compared against the def's whole flags field, so any flag besides P_ANIMATABLE on a row fails
  // it.
  bool animatable;
  std::vector<float> defaultValue;  // float, int or colour; empty for a texture map
  std::vector<float> range;         // low, high; empty without a range
  MapID map;
  ControlType2 control;
  int editType;
  float scale;
  // String ids of a list box's entries, in order; empty for any other control.
  std::vector<int> items;
  // The slot's sub-texture number in each block; -1 where the row is not a texture slot or is
  // absent from that block.
  int carPaintSubTexNo;
  int flakesSubTexNo;
};

ExpectedParam colour(Blocks blocks, ParamID id, const char* name, std::vector<float> rgb, MapID map) {
  // Colours are animatable and have no range; edit type and scale are left 0 because expectBlock
  // checks them only for spinners.
  return {blocks, id, name, TYPE_RGBA, true, rgb, {}, map, TYPE_COLORSWATCH, 0, 0.0f, {}, -1, -1};
}
ExpectedParam floatSpinner(Blocks blocks, ParamID id, const char* name, float def, float low, float high, MapID map,
                           float scale) {
  return {blocks, id, name, TYPE_FLOAT, true, {def}, {low, high}, map, TYPE_SPINNER, EDITTYPE_FLOAT, scale, {}, -1, -1};
}
ExpectedParam intSpinner(Blocks blocks, ParamID id, const char* name, bool animatable, int def, int low, int high,
                         MapID map) {
  // Integer defaults and ranges are stored as floats, so one vector type serves every kind of row;
  // subdivs is the only animatable integer spinner in the table.
  return {blocks, id, name, TYPE_INT, animatable, {float(def)}, {float(low), float(high)}, map, TYPE_SPINNER,
          EDITTYPE_INT, 1.0f, {}, -1, -1};
}
ExpectedParam intList(Blocks blocks, ParamID id, const char* name, int def, int low, int high, MapID map,
                      std::vector<int> items) {
  // A list box is never animatable; its default and range are indices into items.
  return {blocks, id, name, TYPE_INT, false, {float(def)}, {float(low), float(high)}, map, TYPE_INTLISTBOX, 0, 0.0f,
          items, -1, -1};
}
ExpectedParam checkBox(Blocks blocks, ParamID id, const char* name, MapID map) {
  // The default 1.0f stands for the descriptors' p_default TRUE, and every check box here defaults
  // on.
  return {blocks, id, name, TYPE_BOOL, false, {1.0f}, {}, map, TYPE_SINGLECHECKBOX, 0, 0.0f, {}, -1, -1};
}
ExpectedParam texmapButton(Blocks blocks, ParamID id, const char* name, int carPaintSubTexNo, int flakesSubTexNo) {
  // No default, so expectBlock expects hasDefault to be false; every slot sits in the textures
  // map.
  return {blocks, id, name, TYPE_TEXMAP, false, {}, {}, kTexturesMap, TYPE_TEXMAPBUTTON, 0, 0.0f, {},
          carPaintSubTexNo, flakesSubTexNo};
}
ExpectedParam multiplier(Blocks blocks, ParamID id, const char* name, float def) {
  // A texture slot's strength: a 0 to 100 spinner with scale 1, defaulting to 100 or, for bumps,
  // 30.
  return floatSpinner(blocks, id, name, def, 0.0f, 100.0f, kTexturesMap, 1.0f);
}

// Both blocks in declaration order: a block's rows are the rows that name it, in the order of this table.
const std::vector<ExpectedParam> kParams = {
    colour(kCarPaint, 0, "base_color", {0.3f, 0.4f, 0.5f}, kBaseLayerMap),
    floatSpinner(kCarPaint, 4, "base_reflection", 0.5f, 0.0f, 1.0f, kBaseLayerMap, 0.1f),
    floatSpinner(kCarPaint, 8, "base_glossiness", 0.6f, 0.0f, 1.0f, kBaseLayerMap, 0.1f),
    checkBox(kCarPaint, 58, "base_trace_reflections", kBaseLayerMap),
    colour(kBoth, 12, "flake_color", {0.3f, 0.4f, 0.8f}, kFlakeLayerMap),
    floatSpinner(kBoth, 16, "flake_glossiness", 0.8f, 0.0f, 1.0f, kFlakeLayerMap, 0.1f),
    floatSpinner(kBoth, 20, "flake_orientation", 0.3f, 0.0f, 1.0f, kFlakeLayerMap, 0.1f),
    floatSpinner(kBoth, 24, "flake_density", 0.5f, 0.0f, 4.0f, kFlakeLayerMap, 0.1f),
    floatSpinner(kBoth, 25, "flake_scale", 0.01f, 1e-9f, 1e9f, kFlakeLayerMap, 0.01f),
    floatSpinner(kBoth, 26, "flake_size", 0.5f, 0.0f, 1e9f, kFlakeLayerMap, 0.1f),
    intSpinner(kBoth, 48, "flake_seed", false, 1, 1, 65536, kFlakeLayerMap),
    intList(kBoth, 47, "flake_filtering", 1, 0, 1, kFlakeLayerMap, {IDS_SIMPLE, IDS_DIRECTIONAL}),
    intSpinner(kBoth, 46, "flake_map_size", false, 1024, 32, 8192, kFlakeLayerMap),
    intList(kBoth, 50, "flake_mapping_type", 0, 0, 1, kFlakeLayerMap,
            {IDS_EXPLICIT_UVW_CHANNEL, IDS_TRIPLANAR_FROM_OBJECT_XYZ}),
    intSpinner(kBoth, 49, "flake_map_channel", false, 1, 0, 100, kFlakeLayerMap),
    checkBox(kCarPaint, 59, "flake_trace_reflections", kFlakeLayerMap),
    colour(kCarPaint, 27, "coat_color", {1.0f, 1.0f, 1.0f}, kCoatLayerMap),
    floatSpinner(kCarPaint, 31, "coat_strength", 0.05f, 0.0f, 1.0f, kCoatLayerMap, 0.01f),
    floatSpinner(kCarPaint, 39, "coat_glossiness", 1.0f, 0.0f, 1.0f, kCoatLayerMap, 0.1f),
    checkBox(kCarPaint, 60, "coat_trace_reflections", kCoatLayerMap),
    checkBox(kBoth, 37, "trace_reflections", kOptionsMap),
    checkBox(kBoth, 38, "double_sided", kOptionsMap),
    intSpinner(kBoth, 35, "subdivs", true, 8, 1, 1000, kOptionsMap),
    floatSpinner(kBoth, 36, "cutoff_threshold", 0.001f, 0.0f, 1.0f, kOptionsMap, 0.001f),
    intSpinner(kBoth, 54, "environment_priority", false, 0, -1000, 1000, kOptionsMap),
    texmapButton(kCarPaint, 1, "texmap_base_color", 0, -1),
    checkBox(kCarPaint, 2, "texmap_base_color_on", kTexturesMap),
    multiplier(kCarPaint, 3, "texmap_base_color_multiplier", 100.0f),
    texmapButton(kCarPaint, 5, "texmap_base_reflection", 1, -1),
    checkBox(kCarPaint, 6, "texmap_base_reflection_on", kTexturesMap),
    multiplier(kCarPaint, 7, "texmap_base_reflection_multiplier", 100.0f),
    texmapButton(kCarPaint, 9, "texmap_base_glossiness", 2, -1),
    checkBox(kCarPaint, 10, "texmap_base_glossiness_on", kTexturesMap),
    multiplier(kCarPaint, 11, "texmap_base_glossiness_multiplier", 100.0f),
    texmapButton(kCarPaint, 55, "texmap_base_bump", 11, -1),
    checkBox(kCarPaint, 56, "texmap_base_bump_on", kTexturesMap),
    multiplier(kCarPaint, 57, "texmap_base_bump_multiplier", 30.0f),
    texmapButton(kBoth, 13, "texmap_flake_color", 3, 0),
    checkBox(kBoth, 14, "texmap_flake_color_on", kTexturesMap),
    multiplier(kBoth, 15, "texmap_flake_color_multiplier", 100.0f),
    texmapButton(kBoth, 17, "texmap_flake_glossiness", 4, 1),
    checkBox(kBoth, 18, "texmap_flake_glossiness_on", kTexturesMap),
    multiplier(kBoth, 19, "texmap_flake_glossiness_multiplier", 100.0f),
    texmapButton(kBoth, 21, "texmap_flake_orientation", 5, 2),
    checkBox(kBoth, 22, "texmap_flake_orientation_on", kTexturesMap),
    multiplier(kBoth, 23, "texmap_flake_orientation_multiplier", 100.0f),
    texmapButton(kCarPaint, 28, "texmap_coat_color", 6, -1),
    checkBox(kCarPaint, 29, "texmap_coat_color_on", kTexturesMap),
    multiplier(kCarPaint, 30, "texmap_coat_color_multiplier", 100.0f),
    texmapButton(kCarPaint, 32, "texmap_coat_strength", 7, -1),
    checkBox(kCarPaint, 33, "texmap_coat_strength_on", kTexturesMap),
    multiplier(kCarPaint, 34, "texmap_coat_strength_multiplier", 100.0f),
    texmapButton(kCarPaint, 40, "texmap_coat_glossiness", 9, -1),
    checkBox(kCarPaint, 41, "texmap_coat_glossiness_on", kTexturesMap),
    multiplier(kCarPaint, 42, "texmap_coat_glossiness_multiplier", 100.0f),
    texmapButton(kCarPaint, 43, "texmap_coat_bump", 8, -1),
    checkBox(kCarPaint, 44, "texmap_coat_bump_on", kTexturesMap),
    multiplier(kCarPaint, 45, "texmap_coat_bump_multiplier", 30.0f),
    texmapButton(kBoth, 51, "texmap_environment_override", 10, 3),
    checkBox(kBoth, 52, "texmap_environment_override_on", kTexturesMap),
};

// Every parameter of the block, in declaration order, against the table's rows for it. Control ids run on from
// firstControlId: two for a spinner, one for any other control.
void expectBlock(const ParamBlockDesc2& desc, Blocks block, int firstControlId) {
  std::vector<const ExpectedParam*> rows;
  // Keeps the table order, which must be the declaration order, so row i is compared with
  // parameter i.
  for (const ExpectedParam& row : kParams)
    if (row.blocks & block)
      rows.push_back(&row);
  // Asserted first, so an invalid descriptor reports its Error() text instead of a run of
  // mismatches.
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  // An assertion, not an expectation: the loop below indexes rows by the descriptor's count.
  ASSERT_EQ(desc.Count(), static_cast<int>(rows.size()));
  int controlId = firstControlId;
  for (int i = 0; i < desc.Count(); ++i) {
    const ExpectedParam& row = *rows[static_cast<size_t>(i)];
    const ParamDef& def = desc.GetParamDefByIndex(i);
    // Names the parameter in every failure inside this iteration.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(def.id, row.id);
    EXPECT_EQ(def.internalName, row.name);
    EXPECT_EQ(def.type, row.type);
    EXPECT_EQ(def.flags, row.animatable ? P_ANIMATABLE : 0);
    EXPECT_EQ(def.hasDefault, !row.defaultValue.empty());
    EXPECT_EQ(defaultOf(def), row.defaultValue);
    EXPECT_EQ(rangeOf(def), row.range);
    ASSERT_TRUE(def.hasUI);
    EXPECT_EQ(def.ui.mapId, row.map);
    EXPECT_EQ(def.ui.controlType, row.control);
    // Expected ids follow on from the previous row. For the car paint, base_color gets 100,
    // base_reflection gets 101 and 102, and base_glossiness gets 103 and 104.
    std::vector<int> controlIds{controlId++};
    if (row.control == TYPE_SPINNER)
      controlIds.push_back(controlId++);
    EXPECT_EQ(def.ui.controlIds, controlIds);
    // Checked for every row, so a control that is not a list must have no item strings.
    EXPECT_EQ(def.ui.itemStrings, row.items);
    // Only spinners carry an edit type and a scale; other rows' zeros are never compared.
    if (row.control == TYPE_SPINNER) {
      EXPECT_EQ(def.ui.editType, row.editType);
      EXPECT_EQ(def.ui.scale, row.scale);
    }
    // For texmap_flake_color this expects 3 in the car paint and 0 in the flakes block.
    EXPECT_EQ(def.subTexNo, block == kCarPaint ? row.carPaintSubTexNo : row.flakesSubTexNo);
  }
}

// The car paint's ids start at 100.
TEST(ParamBlocks, CarPaintParametersAsDocumented) { expectBlock(carPaintParamBlockDesc(), kCarPaint, 100); }

// 186 is 100 plus the car paint's 86 ids, because the flakes block is built second.
TEST(ParamBlocks, FlakesParametersAsDocumented) { expectBlock(flakesParamBlockDesc(), kFlakes, 186); }

struct ExpectedHeader {
  // A function pointer, so the descriptor is fetched, and built if need be, inside the test.
  ParamBlockDesc2& (*desc)();
  const char* name;
  ClassDesc2* owner;
  // In the order the descriptor declares its maps.
  std::vector<std::pair<MapID, int>> maps;  // map id, title string
};

TEST(ParamBlocks, HeadersAsDocumented) {
  const ExpectedHeader headers[] = {
      {carPaintParamBlockDesc, "KeloCarPaint parameters", &carPaintClassDesc,
       {{kBaseLayerMap, IDS_BASE_LAYER}, {kFlakeLayerMap, IDS_FLAKE_LAYER}, {kCoatLayerMap, IDS_COAT_LAYER},
        {kOptionsMap, IDS_OPTIONS}, {kTexturesMap, IDS_TEXTURES}}},
      {flakesParamBlockDesc, "KeloFlakes parameters", &flakesClassDesc,
       {{kFlakeLayerMap, IDS_FLAKE_LAYER}, {kOptionsMap, IDS_OPTIONS}, {kTexturesMap, IDS_TEXTURES}}},
  };
  for (const ExpectedHeader& expected : headers) {
    const ParamBlockDesc2& desc = expected.desc();
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(desc.ID, 0);
    EXPECT_EQ(desc.int_name, expected.name);
    // The descriptors pass 0 as the local name after the internal name.
    EXPECT_EQ(desc.local_name, 0);
    EXPECT_EQ(desc.cd, expected.owner);
    // Compared as a literal, so any change to the flags the descriptors pass fails here.
    EXPECT_EQ(desc.flags, 0x26);
    EXPECT_EQ(desc.ref_no, 0);
    ASSERT_EQ(desc.NumMaps(), static_cast<int>(expected.maps.size()));
    for (int i = 0; i < desc.NumMaps(); ++i) {
      const ParamMapDesc& map = desc.GetMapDesc(i);
      EXPECT_EQ(map.id, expected.maps[static_cast<size_t>(i)].first);
      EXPECT_EQ(map.title, expected.maps[static_cast<size_t>(i)].second);
      // Every map entry passes zero for its dialog template and flags and nullptr for its
      // procedure.
      EXPECT_EQ(map.dialogTemplate, 0);
      EXPECT_EQ(map.testFlags, 0);
      EXPECT_EQ(map.rollupFlags, 0);
      EXPECT_EQ(map.dialogProc, nullptr);
    }
  }
}

// The car paint's ids run from 100 to 185, then the flakes material's from 186 to 226, each used once.
TEST(ParamBlocks, ControlIdsRunThroughTheLibraryOnce) {
  std::vector<int> ids;
  // Car paint first, matching the order library_classes.cpp builds them in.
  for (const ParamBlockDesc2* desc : {&carPaintParamBlockDesc(), &flakesParamBlockDesc()}) {
    for (int i = 0; i < desc->Count(); ++i) {
      const std::vector<int>& controlIds = desc->GetParamDefByIndex(i).ui.controlIds;
      ids.insert(ids.end(), controlIds.begin(), controlIds.end());
    }
  }
  // 127 ids: the car paint's 86 plus the flakes block's 41.
  ASSERT_EQ(ids.size(), 127u);
  // Position i must hold 100 + i, so the ids run on without gaps from one block into the next.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 100 + static_cast<int>(i));
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

}  // namespace
