// The utility textures' part of the built-in demo scene.
#pragma once

#include <host/library_loader.h>

#include <string>

#include "tools/kelohost/scene_description.h"

// Adds a box right of the spheres in a car paint whose base colour is a multi-sub texture: the box's sides carry
// material ids 1 to 6, so each shows its own slot, and the left side's slot is a composite of two colour textures; a
// normal map tilts its clear coat. False with a message when a library does not offer its class.
bool addTexturedBox(const LibraryLoader& loader, SceneDescription& scene, std::string& error);
