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

// A 24-bit bitmap: rows top to bottom, three bytes (red, green, blue) per pixel.
struct ResourceBitmap {
  UINT id;
  int width;
  int height;
  const BYTE* pixels;
};

// One control of a dialog: its window class, id (-1 for static text) and text, in the dialog's order.
struct ResourceDialogItem {
  const char* windowClass;
  int id;
  const char* text;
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
