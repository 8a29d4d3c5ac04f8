// Writes a rendered image: the OpenEXR image through the system's own writer, and the PNG preview beside it.
#pragma once

#include <kelorender/render_driver.h>

#include <string>

// Writes exrPath (R, G, B and A as floats) and its preview (previewPath); false with a message on failure. The
// folder of the image is made when it does not exist.
bool writeRenderedImage(const KUtils::RenderedImage& image, const std::string& exrPath, std::string& error);
