// File attributes.
#pragma once

#include "win/types.h"

#define INVALID_FILE_ATTRIBUTES (DWORD(-1))
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// The attributes of the file or folder at path; INVALID_FILE_ATTRIBUTES when the system cannot report them.
DWORD GetFileAttributesA(LPCSTR path);
