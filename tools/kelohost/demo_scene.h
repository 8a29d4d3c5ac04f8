// The built-in scene of the render command: a car paint sphere and a flakes sphere on the infinite plane, lit by the
// sun with the sky around, an IES light's beam and an ambient texture light, with materials, the plane, the sun, the
// sky and the lights made by the loaded plug-in libraries.
#pragma once

#include <host/library_loader.h>
#include <host/scene_file.h>

#include <string>

// The scene as a scene description; null with a message when a library does not offer a class it needs. Files the
// scene reads (the IES light's profile) are written into assetFolder.
SceneObject buildDemoScene(const LibraryLoader& loader, const std::string& assetFolder, std::string& error);
