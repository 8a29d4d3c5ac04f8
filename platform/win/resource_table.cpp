// Resource tables registered by module handle, and the resource calls that read them.
#include "win/resource_table.h"
#include "win/resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Tables register during static initialisation of their libraries; a function-local registry is
// built before the first of them.
struct Registry {
  std::mutex lock;
  std::vector<const ResourceTable*> tables;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

const ResourceTable* findTable(HINSTANCE module) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  // The newest table of a module wins: a library loaded again at the same address registers anew.
  for (auto it = reg.tables.rbegin(); it != reg.tables.rend(); ++it)
    if ((*it)->Module() == module) return *it;
  return nullptr;
}

bool isIntegerResource(LPCSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

}  // namespace

HINSTANCE ModuleOfAddress(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

ResourceTable::ResourceTable(std::initializer_list<ResourceString> strings,
                             std::initializer_list<ResourceBitmap> bitmaps,
                             std::initializer_list<ResourceDialog> dialogs)
    : module(ModuleOfAddress(this)), strings(strings), bitmaps(bitmaps), dialogs(dialogs) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  reg.tables.push_back(this);
}

ResourceTable::~ResourceTable() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  reg.tables.erase(std::remove(reg.tables.begin(), reg.tables.end(), this), reg.tables.end());
}

const ResourceString* ResourceTable::FindString(UINT id) const {
  for (const ResourceString& s : strings)
    if (s.id == id) return &s;
  return nullptr;
}

const ResourceBitmap* ResourceTable::FindBitmap(UINT id) const {
  for (const ResourceBitmap& b : bitmaps)
    if (b.id == id) return &b;
  return nullptr;
}

const ResourceDialog* ResourceTable::FindDialog(UINT id) const {
  for (const ResourceDialog& d : dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

const ResourceDialog* FindDialogResource(HINSTANCE instance, UINT id) {
  const ResourceTable* table = findTable(instance);
  return table ? table->FindDialog(id) : nullptr;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  const ResourceTable* table = findTable(instance);
  const ResourceString* entry = table ? table->FindString(id) : nullptr;
  if (entry == nullptr || entry->text == nullptr) return 0;
  const size_t length = std::min(std::strlen(entry->text), static_cast<size_t>(bufferMax - 1));
  std::memcpy(buffer, entry->text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  if (!isIntegerResource(name)) return nullptr;
  const ResourceTable* table = findTable(instance);
  const ResourceBitmap* entry =
      table ? table->FindBitmap(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name))) : nullptr;
  if (entry == nullptr || entry->pixels == nullptr || entry->width <= 0 || entry->height <= 0) return nullptr;
  // A bitmap handle is the table's entry itself: resource bitmaps live as long as their module.
  return reinterpret_cast<HBITMAP>(const_cast<ResourceBitmap*>(entry));
}

BOOL DeleteObject(HGDIOBJ object) { return object != nullptr ? TRUE : FALSE; }
