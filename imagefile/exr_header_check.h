// A look at an OpenEXR file's header before the library reads it: the library allocates what the
// header's sizes ask for (attribute values, line offset tables, tiles) before anything else checks them.
#pragma once

// False when the first part has no data window, when the data window is beyond the image limits, or when
// a tile holds more pixels than the data window (tiles of up to 2^22 pixels pass on any image). Throws
// Iex::InputExc when an attribute's value runs past the end of the file, when a header names an attribute
// twice, or when the file cannot be read.
bool exrHeaderWithinLimits(const char* path);
