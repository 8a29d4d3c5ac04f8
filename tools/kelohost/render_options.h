// The render command's options.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct RenderCommandOptions {
  std::string sceneFile;  // empty: the built-in scene
  std::string saveFile;   // empty: the scene is not saved
  int width = 640, height = 360;
  int samples = 4;  // camera rays per pixel
  int threads = 0;  // 0: one per processor
  std::string outPath = "out/demo.exr";  // the preview goes beside it, with the extension .png
  bool help = false;
  int flakeMapSize = 0;  // 0: each material's own flake map size
  std::string camera = "pinhole";  // "pinhole": the scene's view; "dome": the dome camera at that view
  double fovDegrees = 0.0;         // 0: the camera's own (the scene's; 180 for the dome)
};

// Limits of the numeric options.
constexpr int kMaxImageSide = 16384;
constexpr int kMaxSamples = 4096;
constexpr int kMaxThreads = 1024;
// The flake map sizes the materials accept.
constexpr int kMinFlakeMapSize = 32;
constexpr int kMaxFlakeMapSize = 8192;
constexpr int kMaxFovDegrees = 360;

// Parses the arguments after the command's name; false with a message for a bad one.
bool parseRenderOptions(const std::vector<std::string>& args, RenderCommandOptions& options, std::string& error);

// The preview's path: the image's path with the extension .png.
std::string previewPath(const std::string& outPath);

// The bake view's image beside the picture: the image's path with "-bake" before its extension.
std::string bakeImagePath(const std::string& outPath);

void printRenderUsage(std::ostream& out);
