// A look at an OpenEXR file's header before the library reads it: the library allocates what the
// header's sizes ask for (attribute values, line offset tables, tiles) before anything else checks them.
#pragma once

// False when the data window or the tile size of the first part is beyond the image limits. Throws
// Iex::InputExc when an attribute's value runs past the end of the file or the file cannot be read.
bool exrHeaderWithinLimits(const char* path);
