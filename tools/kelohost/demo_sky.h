// The sky library's part of the built-in demo scene: the sun lights it, the sky surrounds it.
#pragma once

#include <host/library_loader.h>

#include <string>

#include "tools/kelohost/scene_description.h"

// Adds a low late-afternoon sun on the left in front, its target at the origin, and the sky that follows it as the
// environment. False with a message when a library does not offer their classes.
bool addSunAndSky(const LibraryLoader& loader, SceneDescription& scene, std::string& error);
