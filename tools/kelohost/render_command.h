// The host's main job: render the built-in scene, or a saved one, through the plug-in libraries.
#pragma once

#include <host/library_loader.h>
#include <kelorender/render_driver.h>

#include <ostream>
#include <string>

#include "tools/kelohost/render_options.h"
#include "tools/kelohost/scene_description.h"

// Loads the plug-in libraries of the folder, builds the built-in scene or loads the options' scene file, saves it
// when asked and renders it; when `bake` is given and the scene has a bake node, renders the bake view into it too
// (else it is left empty). False with a message on err when the scene cannot be made, loaded or saved. The progress
// goes to `progress` when given.
bool renderScene(const RenderCommandOptions& options, const std::string& pluginsFolder, KUtils::RenderedImage& image,
                 std::ostream& err, std::ostream* progress = nullptr, KUtils::RenderedImage* bake = nullptr);

// The whole command: renders, writes the image and its preview (and the bake view's beside them) and reports them on
// out. Answers the exit status: 0 done, 1 failed.
int runRenderCommand(const RenderCommandOptions& options, const std::string& pluginsFolder, std::ostream& out,
                     std::ostream& err, std::ostream* progress);

// Renders a view of a scene of the loaded libraries at the options' size, samples, threads and camera (the bake
// view at its own size, through the scene's view). False with a message on err when the view cannot be made.
bool renderSceneView(SceneDescription& scene, SceneView view, const RenderCommandOptions& options,
                     const LibraryLoader& loader, KUtils::RenderedImage& image, std::ostream& err,
                     std::ostream* progress = nullptr);

// Every material of the scene with a flake map size takes the given one.
void setFlakeMapSize(SceneDescription& scene, int size);
