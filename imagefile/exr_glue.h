// What every OpenEXR operation of the library shares: the thread count, windows, error reports.
#pragma once

#include <ImathBox.h>
#include <ImfRgba.h>

#include <exception>

#include "imagefile/img_info.h"
#include "kelocore/color.h"

// OpenEXR's global thread count, made 0 on first use: files are read and written on the calling
// thread only.
int exrThreadCount();

// An OpenEXR box (inclusive corners) as a window of origin and size.
ImgWindow toImgWindow(const Imath::Box2i& box);

// Whether a box's size is within the library's image size limits.
bool exrBoxSizeAcceptable(const Imath::Box2i& box);

// The library's exception text and an end of line on the standard error stream.
void reportExrException(const std::exception& error);

// A row of half RGBA pixels as float colours.
void halfRowToColours(const Imf::Rgba* row, int count, KUtils::AColor* colours);
