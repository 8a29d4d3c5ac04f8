// The photometric and ambient lights of the built-in demo scene.
#pragma once

#include <host/library_loader.h>

#include <string>

#include "tools/kelohost/scene_description.h"

// Adds an IES light whose beam falls on the ground in front of the spheres, reading a profile this writes into
// profileFolder, and a texture light as a faint ambient fill. False with a message when a library does not offer
// their classes or the profile cannot be written.
bool addDemoLights(const LibraryLoader& loader, SceneDescription& scene, const std::string& profileFolder,
                   std::string& error);
