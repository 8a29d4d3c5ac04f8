// String and bitmap resources of a library, found by its module handle.
#pragma once

#include "win/types.h"

// Integer resource ids travel in the name argument, as on the real platform.
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))

// Copies string resource `id` of the module into `buffer` (at most bufferMax - 1 characters and the
// terminator); answers the number of characters copied, 0 when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// Answers bitmap resource `name` (an integer id) of the module, null when there is none.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

struct ResourceDialog;
// Dialog resource `id` of the module (its laid-out controls), null when there is none.
const ResourceDialog* FindDialogResource(HINSTANCE instance, UINT id);

// Resource bitmaps belong to their module: deleting one is accepted and does nothing.
BOOL DeleteObject(HGDIOBJ object);
