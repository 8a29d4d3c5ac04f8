// The built-in scene of the render command: a car paint sphere, a flakes sphere and a translucent ball on the infinite
// plane beside a box in multi-sub, composite, colour and normal-map textures, lit by a low sun with the sky around,
// an IES light's beam and an ambient texture light, exposed by the exposure control; and a card in the vector
// displacement bake aimed at the ball, for the bake view. Every class is made by the loaded plug-in libraries.
#pragma once

#include <host/library_loader.h>
#include <host/scene_file.h>

#include <string>

// The scene as a scene description; null with a message when a library does not offer a class it needs. Files the
// scene reads (the IES light's profile) are written into assetFolder.
SceneObject buildDemoScene(const LibraryLoader& loader, const std::string& assetFolder, std::string& error);
