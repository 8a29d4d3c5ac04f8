#include "carpaint/param_blocks.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "carpaint/class_descs.h"
#include "carpaint/param_ids.h"
#include "carpaint/resource.h"

namespace {

// One row of a block's table as the material's documentation gives it.
struct ExpectedParam {
  ParamID id;
  const char* name;
  ParamType2 type;
  bool animatable;
  std::vector<float> defaultValue;  // float, int or colour; empty for a texture map
  std::vector<float> range;         // low, high; empty without a range
  MapID map;
  ControlType2 control;
  int editType;
  float scale;
  std::vector<int> controlIds;
  std::vector<int> items;
  int subTexNo;
};

ExpectedParam colour(ParamID id, const char* name, std::vector<float> rgb, MapID map, int controlId) {
  return {id, name, TYPE_RGBA, true, rgb, {}, map, TYPE_COLORSWATCH, 0, 0.0f, {controlId}, {}, -1};
}
ExpectedParam floatSpinner(ParamID id, const char* name, float def, float low, float high, MapID map, float scale,
                           int editId) {
  return {id, name, TYPE_FLOAT, true, {def}, {low, high}, map, TYPE_SPINNER, EDITTYPE_FLOAT, scale,
          {editId, editId + 1}, {}, -1};
}
ExpectedParam intSpinner(ParamID id, const char* name, bool animatable, int def, int low, int high, MapID map,
                         int editId) {
  return {id, name, TYPE_INT, animatable, {float(def)}, {float(low), float(high)}, map, TYPE_SPINNER, EDITTYPE_INT,
          1.0f, {editId, editId + 1}, {}, -1};
}
ExpectedParam intList(ParamID id, const char* name, int def, int low, int high, MapID map, int controlId,
                      std::vector<int> items) {
  return {id, name, TYPE_INT, false, {float(def)}, {float(low), float(high)}, map, TYPE_INTLISTBOX, 0, 0.0f,
          {controlId}, items, -1};
}
ExpectedParam checkBox(ParamID id, const char* name, MapID map, int controlId) {
  return {id, name, TYPE_BOOL, false, {1.0f}, {}, map, TYPE_SINGLECHECKBOX, 0, 0.0f, {controlId}, {}, -1};
}
ExpectedParam texmapButton(ParamID id, const char* name, int subTexNo, int controlId) {
  return {id, name, TYPE_TEXMAP, false, {}, {}, kTexturesMap, TYPE_TEXMAPBUTTON, 0, 0.0f, {controlId}, {}, subTexNo};
}

const std::vector<ExpectedParam> kCarPaintParams = {
    colour(0, "base_color", {0.3f, 0.4f, 0.5f}, kBaseLayerMap, 100),
    floatSpinner(4, "base_reflection", 0.5f, 0.0f, 1.0f, kBaseLayerMap, 0.1f, 101),
    floatSpinner(8, "base_glossiness", 0.6f, 0.0f, 1.0f, kBaseLayerMap, 0.1f, 103),
    checkBox(58, "base_trace_reflections", kBaseLayerMap, 105),
    colour(12, "flake_color", {0.3f, 0.4f, 0.8f}, kFlakeLayerMap, 106),
    floatSpinner(16, "flake_glossiness", 0.8f, 0.0f, 1.0f, kFlakeLayerMap, 0.1f, 107),
    floatSpinner(20, "flake_orientation", 0.3f, 0.0f, 1.0f, kFlakeLayerMap, 0.1f, 109),
    floatSpinner(24, "flake_density", 0.5f, 0.0f, 4.0f, kFlakeLayerMap, 0.1f, 111),
    floatSpinner(25, "flake_scale", 0.01f, 1e-9f, 1e9f, kFlakeLayerMap, 0.01f, 113),
    floatSpinner(26, "flake_size", 0.5f, 0.0f, 1e9f, kFlakeLayerMap, 0.1f, 115),
    intSpinner(48, "flake_seed", false, 1, 1, 65536, kFlakeLayerMap, 117),
    intList(47, "flake_filtering", 1, 0, 1, kFlakeLayerMap, 119, {IDS_SIMPLE, IDS_DIRECTIONAL}),
    intSpinner(46, "flake_map_size", false, 1024, 32, 8192, kFlakeLayerMap, 120),
    intList(50, "flake_mapping_type", 0, 0, 1, kFlakeLayerMap, 122, {IDS_EXPLICIT_UVW_CHANNEL, IDS_TRIPLANAR_FROM_OBJECT_XYZ}),
    intSpinner(49, "flake_map_channel", false, 1, 0, 100, kFlakeLayerMap, 123),
    checkBox(59, "flake_trace_reflections", kFlakeLayerMap, 125),
    colour(27, "coat_color", {1.0f, 1.0f, 1.0f}, kCoatLayerMap, 126),
    floatSpinner(31, "coat_strength", 0.05f, 0.0f, 1.0f, kCoatLayerMap, 0.01f, 127),
    floatSpinner(39, "coat_glossiness", 1.0f, 0.0f, 1.0f, kCoatLayerMap, 0.1f, 129),
    checkBox(60, "coat_trace_reflections", kCoatLayerMap, 131),
    checkBox(37, "trace_reflections", kOptionsMap, 132),
    checkBox(38, "double_sided", kOptionsMap, 133),
    intSpinner(35, "subdivs", true, 8, 1, 1000, kOptionsMap, 134),
    floatSpinner(36, "cutoff_threshold", 0.001f, 0.0f, 1.0f, kOptionsMap, 0.001f, 136),
    intSpinner(54, "environment_priority", false, 0, -1000, 1000, kOptionsMap, 138),
    texmapButton(1, "texmap_base_color", 0, 140),
    checkBox(2, "texmap_base_color_on", kTexturesMap, 141),
    floatSpinner(3, "texmap_base_color_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 142),
    texmapButton(5, "texmap_base_reflection", 1, 144),
    checkBox(6, "texmap_base_reflection_on", kTexturesMap, 145),
    floatSpinner(7, "texmap_base_reflection_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 146),
    texmapButton(9, "texmap_base_glossiness", 2, 148),
    checkBox(10, "texmap_base_glossiness_on", kTexturesMap, 149),
    floatSpinner(11, "texmap_base_glossiness_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 150),
    texmapButton(55, "texmap_base_bump", 11, 152),
    checkBox(56, "texmap_base_bump_on", kTexturesMap, 153),
    floatSpinner(57, "texmap_base_bump_multiplier", 30.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 154),
    texmapButton(13, "texmap_flake_color", 3, 156),
    checkBox(14, "texmap_flake_color_on", kTexturesMap, 157),
    floatSpinner(15, "texmap_flake_color_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 158),
    texmapButton(17, "texmap_flake_glossiness", 4, 160),
    checkBox(18, "texmap_flake_glossiness_on", kTexturesMap, 161),
    floatSpinner(19, "texmap_flake_glossiness_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 162),
    texmapButton(21, "texmap_flake_orientation", 5, 164),
    checkBox(22, "texmap_flake_orientation_on", kTexturesMap, 165),
    floatSpinner(23, "texmap_flake_orientation_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 166),
    texmapButton(28, "texmap_coat_color", 6, 168),
    checkBox(29, "texmap_coat_color_on", kTexturesMap, 169),
    floatSpinner(30, "texmap_coat_color_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 170),
    texmapButton(32, "texmap_coat_strength", 7, 172),
    checkBox(33, "texmap_coat_strength_on", kTexturesMap, 173),
    floatSpinner(34, "texmap_coat_strength_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 174),
    texmapButton(40, "texmap_coat_glossiness", 9, 176),
    checkBox(41, "texmap_coat_glossiness_on", kTexturesMap, 177),
    floatSpinner(42, "texmap_coat_glossiness_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 178),
    texmapButton(43, "texmap_coat_bump", 8, 180),
    checkBox(44, "texmap_coat_bump_on", kTexturesMap, 181),
    floatSpinner(45, "texmap_coat_bump_multiplier", 30.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 182),
    texmapButton(51, "texmap_environment_override", 10, 184),
    checkBox(52, "texmap_environment_override_on", kTexturesMap, 185),
};

const std::vector<ExpectedParam> kFlakesParams = {
    colour(12, "flake_color", {0.3f, 0.4f, 0.8f}, kFlakeLayerMap, 186),
    floatSpinner(16, "flake_glossiness", 0.8f, 0.0f, 1.0f, kFlakeLayerMap, 0.1f, 187),
    floatSpinner(20, "flake_orientation", 0.3f, 0.0f, 1.0f, kFlakeLayerMap, 0.1f, 189),
    floatSpinner(24, "flake_density", 0.5f, 0.0f, 4.0f, kFlakeLayerMap, 0.1f, 191),
    floatSpinner(25, "flake_scale", 0.01f, 1e-9f, 1e9f, kFlakeLayerMap, 0.01f, 193),
    floatSpinner(26, "flake_size", 0.5f, 0.0f, 1e9f, kFlakeLayerMap, 0.1f, 195),
    intSpinner(48, "flake_seed", false, 1, 1, 65536, kFlakeLayerMap, 197),
    intList(47, "flake_filtering", 1, 0, 1, kFlakeLayerMap, 199, {IDS_SIMPLE, IDS_DIRECTIONAL}),
    intSpinner(46, "flake_map_size", false, 1024, 32, 8192, kFlakeLayerMap, 200),
    intList(50, "flake_mapping_type", 0, 0, 1, kFlakeLayerMap, 202, {IDS_EXPLICIT_UVW_CHANNEL, IDS_TRIPLANAR_FROM_OBJECT_XYZ}),
    intSpinner(49, "flake_map_channel", false, 1, 0, 100, kFlakeLayerMap, 203),
    checkBox(37, "trace_reflections", kOptionsMap, 205),
    checkBox(38, "double_sided", kOptionsMap, 206),
    intSpinner(35, "subdivs", true, 8, 1, 1000, kOptionsMap, 207),
    floatSpinner(36, "cutoff_threshold", 0.001f, 0.0f, 1.0f, kOptionsMap, 0.001f, 209),
    intSpinner(54, "environment_priority", false, 0, -1000, 1000, kOptionsMap, 211),
    texmapButton(13, "texmap_flake_color", 0, 213),
    checkBox(14, "texmap_flake_color_on", kTexturesMap, 214),
    floatSpinner(15, "texmap_flake_color_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 215),
    texmapButton(17, "texmap_flake_glossiness", 1, 217),
    checkBox(18, "texmap_flake_glossiness_on", kTexturesMap, 218),
    floatSpinner(19, "texmap_flake_glossiness_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 219),
    texmapButton(21, "texmap_flake_orientation", 2, 221),
    checkBox(22, "texmap_flake_orientation_on", kTexturesMap, 222),
    floatSpinner(23, "texmap_flake_orientation_multiplier", 100.0f, 0.0f, 100.0f, kTexturesMap, 1.0f, 223),
    texmapButton(51, "texmap_environment_override", 3, 225),
    checkBox(52, "texmap_environment_override_on", kTexturesMap, 226),
};

std::vector<float> defaultOf(const ParamDef& def) {
  switch (def.type) {
    case TYPE_FLOAT: return {def.defaultValue.f};
    case TYPE_INT:
    case TYPE_BOOL: return {float(def.defaultValue.i)};
    case TYPE_RGBA: return {def.defaultValue.p.x, def.defaultValue.p.y, def.defaultValue.p.z};
    default: return {};
  }
}

std::vector<float> rangeOf(const ParamDef& def) {
  if (!def.hasRange) return {};
  if (def.type == TYPE_INT) return {float(def.rangeLow.i), float(def.rangeHigh.i)};
  return {def.rangeLow.f, def.rangeHigh.f};
}

// Every parameter of the block, in declaration order, against its row.
void expectBlock(const ParamBlockDesc2& desc, const std::vector<ExpectedParam>& rows) {
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  ASSERT_EQ(desc.Count(), static_cast<int>(rows.size()));
  for (int i = 0; i < desc.Count(); ++i) {
    const ExpectedParam& row = rows[static_cast<size_t>(i)];
    const ParamDef& def = desc.GetParamDefByIndex(i);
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
    EXPECT_EQ(def.ui.controlIds, row.controlIds);
    EXPECT_EQ(def.ui.itemStrings, row.items);
    if (row.control == TYPE_SPINNER) {
      EXPECT_EQ(def.ui.editType, row.editType);
      EXPECT_EQ(def.ui.scale, row.scale);
    }
    EXPECT_EQ(def.subTexNo, row.subTexNo);
  }
}

TEST(ParamBlocks, CarPaintParametersAsDocumented) { expectBlock(carPaintParamBlockDesc(), kCarPaintParams); }

TEST(ParamBlocks, FlakesParametersAsDocumented) { expectBlock(flakesParamBlockDesc(), kFlakesParams); }

struct ExpectedHeader {
  ParamBlockDesc2& (*desc)();
  const char* name;
  ClassDesc2* owner;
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
    EXPECT_EQ(desc.local_name, 0);
    EXPECT_EQ(desc.cd, expected.owner);
    EXPECT_EQ(desc.flags, 0x26);
    EXPECT_EQ(desc.ref_no, 0);
    ASSERT_EQ(desc.NumMaps(), static_cast<int>(expected.maps.size()));
    for (int i = 0; i < desc.NumMaps(); ++i) {
      const ParamMapDesc& map = desc.GetMapDesc(i);
      EXPECT_EQ(map.id, expected.maps[static_cast<size_t>(i)].first);
      EXPECT_EQ(map.title, expected.maps[static_cast<size_t>(i)].second);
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
  for (const ParamBlockDesc2* desc : {&carPaintParamBlockDesc(), &flakesParamBlockDesc()}) {
    for (int i = 0; i < desc->Count(); ++i) {
      const std::vector<int>& controlIds = desc->GetParamDefByIndex(i).ui.controlIds;
      ids.insert(ids.end(), controlIds.begin(), controlIds.end());
    }
  }
  ASSERT_EQ(ids.size(), 127u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 100 + static_cast<int>(i));
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

}  // namespace
