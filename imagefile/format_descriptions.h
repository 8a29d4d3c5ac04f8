// The library's published constants: the formats it knows, for file dialogs, and its writer text.
#pragma once

struct ImageFormatDescription {
  char extensions[64];    // without dots, separated by ";"
  char description[128];
};

extern const ImageFormatDescription imageFormatDescriptions[11];
extern const char imageLibraryWriterText[];
