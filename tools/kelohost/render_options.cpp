/*
 * Turns the render command's argument list into a RenderCommandOptions and derives the image paths
 * that go beside the output. parseRenderOptions walks the arguments once and splits each option
 * into a name and a value, taken either after '=' or from the next argument. It hands numeric
 * values to parseInt, or to parseSize for WIDTHxHEIGHT, with limits from the header's constants.
 * Every option assigns into the caller's struct, so fields not named keep their defaults and a
 * repeated option keeps its last value, while a second scene file is an error. previewPath and
 * bakeImagePath rewrite the output path, and printRenderUsage prints the help with the same
 * limits.
 */
#include "tools/kelohost/render_options.h"

#include <charconv>
#include <filesystem>

namespace {

// A whole decimal number within [low, high].
bool parseInt(const std::string& text, int low, int high, int& value) {
  // std::from_chars reads base 10 and accepts a leading '-' but no '+' or leading space; an empty
  // string or an overflow such as "99999999999" sets failure.
  int parsed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, parsed);
  // stop != end rejects trailing text, so "4.5" fails after reading 4; value is written only when
  // every check passes, so a failed call leaves it unchanged.
  if (failure != std::errc() || stop != end || parsed < low || parsed > high)
    return false;
  value = parsed;
  return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
  // Splits at the first 'x': "64x48x2" leaves height text "48x2", which parseInt rejects for
  // trailing text, and "640" has no 'x' and fails here. Width is stored before height is parsed,
  // so a false result can leave width changed.
  const size_t x = text.find('x');
  return x != std::string::npos && parseInt(text.substr(0, x), 1, kMaxImageSide, width) &&
         parseInt(text.substr(x + 1), 1, kMaxImageSide, height);
}

}  // namespace

bool parseRenderOptions(const std::vector<std::string>& args, RenderCommandOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    // Needs more than two characters, so a bare "--" is not an option and reaches the
    // unknown-option error below; "-h" is matched before this test matters.
    const bool isOption = name.size() > 2 && name.compare(0, 2, "--") == 0;
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (!isOption) {
      // Any other argument starting with '-' is unknown; anything else is taken as the scene file.
      if (!name.empty() && name[0] == '-') {
        error = "unknown option \"" + name + "\"";
        return false;
      }
      if (!options.sceneFile.empty()) {
        error = "one scene file only (\"" + options.sceneFile + "\" and \"" + name + "\")";
        return false;
      }
      options.sceneFile = name;
      continue;
    }
    // --name=value or --name value.
    const size_t equals = name.find('=');
    // With '=', the value may be empty ("--save=") and the name is cut at the '='; "--help=x" thus
    // becomes "--help", which the chain below does not know.
    if (equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (name == "--save" || name == "--size" || name == "--samples" || name == "--threads" ||
               name == "--out" || name == "--flake-map-size" || name == "--camera" || name == "--fov") {
      // The next argument is taken verbatim even if it starts with '-', so "--save --size" saves
      // to a file named "--size".
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    // Only --save and --out fall out of this chain to the empty-value check below; every other
    // branch continues or returns.
    if (name == "--save") {
      options.saveFile = value;
    } else if (name == "--out") {
      options.outPath = value;
    } else if (name == "--size") {
      // parseSize writes straight into options, e.g. "320x180" gives width 320 and height 180.
      if (!parseSize(value, options.width, options.height)) {
        error = "--size wants WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxImageSide) + ", not \"" +
                value + "\"";
        return false;
      }
      continue;
    } else if (name == "--samples") {
      if (!parseInt(value, 1, kMaxSamples, options.samples)) {
        error = "--samples wants a number from 1 to " + std::to_string(kMaxSamples) + ", not \"" + value + "\"";
        return false;
      }
      continue;
    } else if (name == "--threads") {
      if (!parseInt(value, 1, kMaxThreads, options.threads)) {
        error = "--threads wants a number from 1 to " + std::to_string(kMaxThreads) + ", not \"" + value + "\"";
        return false;
      }
      continue;
    } else if (name == "--flake-map-size") {
      if (!parseInt(value, kMinFlakeMapSize, kMaxFlakeMapSize, options.flakeMapSize)) {
        error = "--flake-map-size wants a number from " + std::to_string(kMinFlakeMapSize) + " to " +
                std::to_string(kMaxFlakeMapSize) + ", not \"" + value + "\"";
        return false;
      }
      continue;
    } else if (name == "--camera") {
      if (value != "pinhole" && value != "dome") {
        error = "--camera wants pinhole or dome, not \"" + value + "\"";
        return false;
      }
      options.camera = value;
      continue;
    } else if (name == "--fov") {
      // Parsed as a whole number and then stored in the double field, so "60.5" is rejected.
      int degrees = 0;
      if (!parseInt(value, 1, kMaxFovDegrees, degrees)) {
        error = "--fov wants degrees from 1 to " + std::to_string(kMaxFovDegrees) + ", not \"" + value + "\"";
        return false;
      }
      options.fovDegrees = degrees;
      continue;
    } else {
      error = "unknown option \"" + name + "\"";
      return false;
    }
    // Catches "--save=" and "--out=", which got an empty value through '='; a missing next
    // argument was already reported as needing a value.
    if (value.empty()) {
      error = name + " needs a file name";
      return false;
    }
  }
  // Checked after the loop so the default and the last --out given are both tested, even when
  // --help was given; the comparison is case-sensitive, so ".EXR" fails.
  if (std::filesystem::path(options.outPath).extension() != ".exr") {
    error = "--out wants a path ending in .exr, not \"" + options.outPath + "\"";
    return false;
  }
  return true;
}

std::string previewPath(const std::string& outPath) {
  // Swaps or adds the extension: "out/demo.exr" gives "out/demo.png", and a path with no extension
  // gets ".png" appended.
  return std::filesystem::path(outPath).replace_extension(".png").string();
}

std::string bakeImagePath(const std::string& outPath) {
  // Keeps the extension, if any, after "-bake": "out/demo.exr" gives "out/demo-bake.exr", while
  // "x.y/pic" has no extension because the dot is in the directory, and gives "x.y/pic-bake".
  std::filesystem::path path(outPath);
  const std::string extension = path.extension().string();
  return path.replace_filename(path.stem().string() + "-bake" + extension).string();
}

void printRenderUsage(std::ostream& out) {
  // The limits are streamed from the header's constants, so this text follows them when they
  // change.
  out << "Usage: kelohost render [scene-file] [options]\n"
         "\n"
         "Renders the built-in scene (car paint, flakes and translucent spheres and a textured box on the infinite\n"
         "plane under a low sun and its sky, an IES light's beam and an ambient fill, through the exposure control;\n"
         "every class made by the plug-in libraries) or the scene of a scene file through the plug-ins, and writes\n"
         "an OpenEXR image with a PNG preview beside it. A scene with a vector displacement bake card also gets its\n"
         "bake view, the card's baked map, beside the image (out/demo-bake.exr and out/demo-bake.png by default).\n"
         "\n"
         "  scene-file        render the scene saved in this file instead of the built-in one\n"
         "  --save FILE       save the scene to FILE (the host's scene file) before rendering\n"
         "  --size WxH        image size in pixels (default 640x360; sides up to "
      << kMaxImageSide
      << ")\n"
         "  --samples N       camera rays per pixel (default 4; up to "
      << kMaxSamples
      << ")\n"
         "  --threads N       render threads (default: one per processor)\n"
         "  --flake-map-size N  the flake maps' size for every material that has them (default: each\n"
         "                    material's own; from "
      << kMinFlakeMapSize << " to " << kMaxFlakeMapSize
      << ")\n"
         "  --camera NAME     pinhole (default): the scene's view; dome: the dome camera's fisheye at that view\n"
         "  --fov DEGREES     horizontal field of view, 1 to 360 (default: the scene's; 180 for the dome)\n"
         "  --out PATH        the OpenEXR image to write (default out/demo.exr); the PNG preview goes to the same\n"
         "                    path with the extension .png\n"
         "  --help            show this text\n"
         "\n"
         "Options take their value as the next argument or after '=' (--size=320x180). The image is the same\n"
         "whatever the thread count. Exit status: 0 rendered, 1 failed (plug-ins, scene file, writing), 2 bad\n"
         "options.\n";
}
