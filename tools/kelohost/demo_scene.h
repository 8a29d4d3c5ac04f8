// The built-in scene of the render command: a car paint sphere and a flakes sphere on the infinite plane, lit by the
// sun with the sky around, with materials, the plane, the sun and the sky made by the loaded plug-in libraries.
#pragma once

#include <host/library_loader.h>
#include <host/scene_file.h>

#include <string>

// The scene as a scene description; null with a message when a library does not offer a material class it needs.
SceneObject buildDemoScene(const LibraryLoader& loader, std::string& error);
