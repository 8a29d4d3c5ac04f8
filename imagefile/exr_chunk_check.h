// A look at an OpenEXR file's chunks before the library decodes them: the library unpacks a chunk into a
// buffer as large as the chunk's lines and hands its lines out whether or not the packed data filled it.
// A chunk too short for its lines would give the rest of them the buffer's stale bytes, and a small file of
// such chunks an image of gigabytes.
#pragma once

// False when the file is too small to hold the offset table of its first part's chunks, or when a chunk of
// that part is too small to unpack into the pixels it stands for under the part's compression. Compressions
// with no useful bound on how far they unpack (PIZ, DWAA, DWAB) are not checked; the check ends at the first
// chunk the library cannot read, and files it cannot read pass, for the library to report.
bool exrChunksCanHoldTheirPixels(const char* path);
