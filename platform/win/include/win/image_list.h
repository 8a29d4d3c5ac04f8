// Image lists of small icons (the material browser's), kept in memory.
#pragma once

#include "win/types.h"

struct HIMAGELIST__;
typedef HIMAGELIST__* HIMAGELIST;

#define ILC_MASK 0x0001
#define ILC_COLOR24 0x0018

// Answers a list of images `width` x `height`, or null when the list cannot be made.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
// Cuts `image` into images of the list's width and appends them; answers the index of the first one,
// -1 on failure (no list, no bitmap, a bitmap of another height or of a width that is no multiple).
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
BOOL ImageList_Destroy(HIMAGELIST list);

// Common controls (comctl32): image lists, list views and the like.
void InitCommonControls();
