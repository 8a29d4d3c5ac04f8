// The PNG preview of a rendered image: tone-mapped, 8-bit sRGB, written with libpng.
#pragma once

#include <kelorender/render_driver.h>

#include <cstdint>
#include <string>

// A linear value as an 8-bit sRGB code: values up to 0.8 are kept, brighter ones roll off smoothly towards 1
// instead of clipping; negative values and NaN give 0.
std::uint8_t previewCode(float linear);

// Writes the image's colours (no alpha) as an RGB PNG; false with a message when the file cannot be written.
bool writePngPreview(const KUtils::RenderedImage& image, const std::string& path, std::string& error);
