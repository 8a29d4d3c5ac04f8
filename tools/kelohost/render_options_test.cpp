/*
 * Checks parseRenderOptions, the two path helpers and the usage text with gtest. Each case parses
 * into freshly defaulted options, so it sees only its own arguments. The tables pair arguments
 * with the whole expected struct, with the camera fields, or with the exact error message, so a
 * change to a message's wording or to the struct's defaults shows up here.
 */
#include "tools/kelohost/render_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(RenderOptions, DefaultsAreTheDemo) {
  RenderCommandOptions options;
  std::string error;
  // An empty argument list must succeed, which also needs the default outPath to pass the .exr
  // check made after the loop.
  ASSERT_TRUE(parseRenderOptions({}, options, error));
  EXPECT_EQ(options.sceneFile, "");
  EXPECT_EQ(options.saveFile, "");
  EXPECT_EQ(options.width, 640);
  EXPECT_EQ(options.height, 360);
  EXPECT_EQ(options.samples, 4);
  EXPECT_EQ(options.threads, 0);
  EXPECT_EQ(options.outPath, "out/demo.exr");
  EXPECT_EQ(previewPath(options.outPath), "out/demo.png");
  EXPECT_EQ(bakeImagePath(options.outPath), "out/demo-bake.exr");
  // The dot belongs to the directory, so no extension is taken and "-bake" goes at the very end.
  EXPECT_EQ(bakeImagePath("x.y/pic"), "x.y/pic-bake");
  EXPECT_FALSE(options.help);
}

TEST(RenderOptions, GoodArguments) {
  const struct {
    std::vector<std::string> args;
    // Brace-initialized in RenderCommandOptions' member order (sceneFile, saveFile, width, height,
    // samples, threads, outPath, help, flakeMapSize); camera and fovDegrees take their defaults,
    // and reordering the struct's fields would shift every case.
    RenderCommandOptions expected;
  } cases[] = {
      {{"a.scene"}, {"a.scene", "", 640, 360, 4, 0, "out/demo.exr", false, 0}},
      {{"--save", "b.scene", "--size", "32x18"}, {"", "b.scene", 32, 18, 4, 0, "out/demo.exr", false, 0}},
      {{"--samples=9", "--threads=3", "--out=x/y.exr"}, {"", "", 640, 360, 9, 3, "x/y.exr", false, 0}},
      {{"--size=1x16384", "c.scene", "--samples", "4096", "--threads", "1"},
       {"c.scene", "", 1, 16384, 4096, 1, "out/demo.exr", false, 0}},
      {{"--help"}, {"", "", 640, 360, 4, 0, "out/demo.exr", true, 0}},
      {{"-h", "--size", "2x2"}, {"", "", 2, 2, 4, 0, "out/demo.exr", true, 0}},
      {{"--flake-map-size", "32"}, {"", "", 640, 360, 4, 0, "out/demo.exr", false, 32}},
  };
  for (const auto& c : cases) {
    RenderCommandOptions options;
    std::string error;
    // Every case has at least one argument, so args[0] can label the failure; ASSERT ends the test
    // at the first case that fails to parse.
    ASSERT_TRUE(parseRenderOptions(c.args, options, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(options.sceneFile, c.expected.sceneFile) << c.args[0];
    EXPECT_EQ(options.saveFile, c.expected.saveFile) << c.args[0];
    EXPECT_EQ(options.width, c.expected.width) << c.args[0];
    EXPECT_EQ(options.height, c.expected.height) << c.args[0];
    EXPECT_EQ(options.samples, c.expected.samples) << c.args[0];
    EXPECT_EQ(options.threads, c.expected.threads) << c.args[0];
    EXPECT_EQ(options.outPath, c.expected.outPath) << c.args[0];
    EXPECT_EQ(options.help, c.expected.help) << c.args[0];
    EXPECT_EQ(options.flakeMapSize, c.expected.flakeMapSize) << c.args[0];
  }
}

// The two options may come in either order, and --fov's integer is stored as a double, so 220
// compares equal to 220.0.
TEST(RenderOptions, TheCameraAndItsFieldOfView) {
  const struct {
    std::vector<std::string> args;
    const char* camera;
    double fovDegrees;
  } cases[] = {{{}, "pinhole", 0.0},
               {{"--camera", "dome"}, "dome", 0.0},
               {{"--camera=dome", "--fov=220"}, "dome", 220.0},
               {{"--fov", "60", "--camera", "pinhole"}, "pinhole", 60.0}};
  for (const auto& c : cases) {
    RenderCommandOptions options;
    std::string error;
    ASSERT_TRUE(parseRenderOptions(c.args, options, error)) << error;
    EXPECT_EQ(options.camera, c.camera);
    EXPECT_EQ(options.fovDegrees, c.fovDegrees);
  }
}

// Each message is compared whole, and the cases cover distinct paths: "--" is too short to be an
// option, "--save=" reaches the empty-value check, "-64x48" parses as a negative width,
// "99999999999" overflows int, and "image.png" fails the check after the loop.
TEST(RenderOptions, BadArgumentsSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"--"}, "unknown option \"--\""},
      {{"a.scene", "b.scene"}, "one scene file only (\"a.scene\" and \"b.scene\")"},
      {{"--size"}, "--size needs a value"},
      {{"--save"}, "--save needs a value"},
      {{"--save="}, "--save needs a file name"},
      {{"--size", "640"}, "--size wants WIDTHxHEIGHT with sides from 1 to 16384, not \"640\""},
      {{"--size", "0x10"}, "--size wants WIDTHxHEIGHT with sides from 1 to 16384, not \"0x10\""},
      {{"--size", "16385x2"}, "--size wants WIDTHxHEIGHT with sides from 1 to 16384, not \"16385x2\""},
      {{"--size", "64x48x2"}, "--size wants WIDTHxHEIGHT with sides from 1 to 16384, not \"64x48x2\""},
      {{"--size", "-64x48"}, "--size wants WIDTHxHEIGHT with sides from 1 to 16384, not \"-64x48\""},
      {{"--samples", "0"}, "--samples wants a number from 1 to 4096, not \"0\""},
      {{"--samples", "4.5"}, "--samples wants a number from 1 to 4096, not \"4.5\""},
      {{"--samples", "99999999999"}, "--samples wants a number from 1 to 4096, not \"99999999999\""},
      {{"--threads", "0"}, "--threads wants a number from 1 to 1024, not \"0\""},
      {{"--threads", "two"}, "--threads wants a number from 1 to 1024, not \"two\""},
      {{"--flake-map-size=16"}, "--flake-map-size wants a number from 32 to 8192, not \"16\""},
      {{"--out", "image.png"}, "--out wants a path ending in .exr, not \"image.png\""},
      {{"--camera", "fisheye"}, "--camera wants pinhole or dome, not \"fisheye\""},
      {{"--camera"}, "--camera needs a value"},
      {{"--fov", "0"}, "--fov wants degrees from 1 to 360, not \"0\""},
      {{"--fov=361"}, "--fov wants degrees from 1 to 360, not \"361\""},
  };
  for (const auto& c : cases) {
    RenderCommandOptions options;
    std::string error;
    // EXPECT rather than ASSERT so every case reports, and the message is still compared when
    // parsing wrongly succeeds.
    EXPECT_FALSE(parseRenderOptions(c.args, options, error)) << c.args[0];
    EXPECT_EQ(error, c.message);
  }
}

TEST(RenderOptions, UsageNamesEveryOption) {
  std::ostringstream usage;
  printRenderUsage(usage);
  // Looks only for each name as a substring of the whole text, not for its place or description.
  for (const char* option : {"scene-file", "--save", "--size", "--samples", "--threads", "--flake-map-size",
                             "--camera", "--fov", "--out", "--help"})
    EXPECT_NE(usage.str().find(option), std::string::npos) << option;
}

}  // namespace
