// Typed OpenEXR header attributes from a free-form text of items "name=value" separated by ";".
#pragma once

#include <ImfHeader.h>

#include "runtime/error_chain.h"

// Parser codes (with the place "<unnamed>::WriteEXRExtraAttributes"); positions are byte offsets.
enum ExrAttributeError : int {
  EXR_ATTRIBUTE_NAME_EXPECTED = -1,
  EXR_ATTRIBUTE_VALUE_EXPECTED = -2,
  EXR_ATTRIBUTE_END_OF_STREAM = -3,
  EXR_ATTRIBUTE_UNEXPECTED_TOKEN = -4,
  // A name the file's layout depends on (dataWindow and tiles; type and name unless a string, chunkCount
  // unless an int, version unless the int 1): OpenEXR would write the value as given and make a file it reads
  // out of bounds or calls invalid.
  EXR_ATTRIBUTE_RESERVED_NAME = -5,
};

// Adds the text's attributes to the header, in order, up to the first error. Values are an int (atoi),
// a float (atof, with the point as decimal mark in every locale), a parenthesised tuple of 1, 2, 3, 4, 9
// or 16 numbers (vectors, boxes, matrices), or else a string. The text is only read. OpenEXR's exception
// for a name already present with another type passes through.
KUtils::ErrorChain WriteEXRExtraAttributes(Imf::Header& header, const char* text);
