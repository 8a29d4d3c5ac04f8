// A library's compiled-in resources: its string table and its small bitmaps. Each library defines one
// static ResourceTable in one source file; it registers itself under the module handle of the library
// that holds it (the library's load address), where LoadStringA and LoadBitmapA find it.
#pragma once

#include "win/dialog.h"
#include "win/types.h"

#include <initializer_list>
#include <vector>

struct ResourceString {
  UINT id;
  const char* text;
};

// A bitmap, rows top to bottom: at 24 bits three bytes (red, green, blue) per pixel; at 8 bits one byte per pixel,
// an index into the palette's 256 (red, green, blue) entries.
struct ResourceBitmap {
  UINT id;
  int width;
  int height;
  const BYTE* pixels;
  int bitsPerPixel = 24;
  const BYTE* palette = nullptr;
};

// One control of a dialog, in the dialog's order: its window class, id (-1 for static text) and text; its place
// and size in dialog units (all 0 where the dialog leaves the layout to the host); its style bits; and for a
// picture control, the bitmap resource it shows.
struct ResourceDialogItem {
  const char* windowClass;
  int id;
  const char* text;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  DWORD style = 0;
  UINT bitmap = 0;
};

// A dialog template: its header (size in dialog units), font and controls.
struct ResourceDialog {
  UINT id;
  DLGTEMPLATE header;
  const char* font;
  int pointSize;
  std::vector<ResourceDialogItem> items;
};

class ResourceTable {
 public:
  ResourceTable(std::initializer_list<ResourceString> strings, std::initializer_list<ResourceBitmap> bitmaps,
                std::initializer_list<ResourceDialog> dialogs = {});
  ~ResourceTable();
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;

  HINSTANCE Module() const { return module; }
  const ResourceString* FindString(UINT id) const;
  const ResourceBitmap* FindBitmap(UINT id) const;
  const ResourceDialog* FindDialog(UINT id) const;

 private:
  HINSTANCE module;
  std::vector<ResourceString> strings;
  std::vector<ResourceBitmap> bitmaps;
  std::vector<ResourceDialog> dialogs;
};

// The module handle of the library (or program) whose code or data holds `address`.
HINSTANCE ModuleOfAddress(const void* address);
