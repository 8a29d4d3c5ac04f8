// The vector displacement bake's part of the built-in demo scene.
#pragma once

#include <host/library_loader.h>

#include <string>

#include "tools/kelohost/scene_description.h"

// Adds the scene's bake node: a card in the bake material whose target is the given node, shown by the bake view
// as the map of where the target's surface lies from the card's, texel by texel. False with a message when a
// library does not offer the class.
bool addBakeCard(const LibraryLoader& loader, SceneDescription& scene, const SceneNode& target, std::string& error);
