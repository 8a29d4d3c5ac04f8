// In-memory image lists; their contents and a failure switch are open to tests.
#include "win/image_list.h"
#include "win/resource_table.h"

#include "hostsdk_control.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <map>
#include <vector>

// A list handle points directly at this struct; each image holds one icon's RGB bytes and, when a
// mask was given, the mask's bytes.
struct HIMAGELIST__ {
  int width;
  int height;
  UINT flags;
  std::vector<HostControl::ImageListImage> images;
};

namespace {

// Process-wide registry of live lists plus test switches. failCreate and failAdd make the next
// create or add fail, and commonControlsCalls counts InitCommonControls calls. Every access holds
// `lock`.
struct ImageLists {
  std::mutex lock;
  std::map<HIMAGELIST, std::unique_ptr<HIMAGELIST__>> live;
  bool failCreate = false;
  bool failAdd = false;
  int commonControlsCalls = 0;
};

// Never destroyed: static class descriptors destroy their image lists at unload, which may come after
// this file's static objects are gone.
ImageLists& lists() {
  static ImageLists* instance = new ImageLists;
  return *instance;
}

// Callers hold all.lock. Checking membership before any dereference means a destroyed handle is
// refused rather than read.
bool isLive(ImageLists& all, HIMAGELIST list) { return list != nullptr && all.live.count(list) != 0; }

// Copies a strip `width` pixels wide, starting at column `left`, from every row of a 24-bit bitmap
// at 3 bytes per pixel. Example with a 6x2 bitmap, left 2 and width 2: row 0 starts at byte
// (0*6+2)*3 = 6 and row 1 at (1*6+2)*3 = 24, each copying 6 bytes, for 12 bytes in all.
std::vector<BYTE> cutOut(const ResourceBitmap& bitmap, int left, int width) {
  std::vector<BYTE> pixels;
  pixels.reserve(static_cast<size_t>(width) * bitmap.height * 3);
  for (int y = 0; y < bitmap.height; ++y) {
    const BYTE* row = bitmap.pixels + (static_cast<size_t>(y) * bitmap.width + left) * 3;
    pixels.insert(pixels.end(), row, row + static_cast<size_t>(width) * 3);
  }
  return pixels;
}

}  // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int, int) {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  // The failure switch is read under the lock, so a test's setting applies to the very next call.
  if (all.failCreate || width <= 0 || height <= 0) return nullptr;
  auto list = std::make_unique<HIMAGELIST__>(HIMAGELIST__{width, height, flags, {}});
  HIMAGELIST handle = list.get();
  all.live.emplace(handle, std::move(list));
  return handle;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  if (all.failAdd || !isLive(all, list) || image == nullptr) return -1;
  // The bitmap handle is read as the ResourceBitmap it points to, so it must come from
  // LoadBitmapA.
  const auto* bitmap = reinterpret_cast<const ResourceBitmap*>(image);
  const auto* maskBitmap = reinterpret_cast<const ResourceBitmap*>(mask);
  // The images are cut out of 24-bit bitmaps only.
  if (bitmap->bitsPerPixel != 24 || (maskBitmap && maskBitmap->bitsPerPixel != 24)) return -1;
  // With a list width of 2, a bitmap 6 wide gives 3 images. A list width of 4 leaves 6 % 4 = 2 and
  // is refused.
  if (bitmap->height != list->height || bitmap->width % list->width != 0) return -1;
  if (maskBitmap && (maskBitmap->width != bitmap->width || maskBitmap->height != bitmap->height)) return -1;
  // The first new index is the list's size before the add, so a second add of 3 images into a list
  // of 3 answers 3.
  const int first = static_cast<int>(list->images.size());
  // Every check has passed before this loop, so a refused add leaves the list unchanged.
  for (int left = 0; left < bitmap->width; left += list->width) {
    HostControl::ImageListImage entry;
    entry.pixels = cutOut(*bitmap, left, list->width);
    if (maskBitmap) entry.mask = cutOut(*maskBitmap, left, list->width);
    list->images.push_back(std::move(entry));
  }
  return first;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  if (!isLive(all, list)) return FALSE;
  // Erasing frees the struct through its unique_ptr; the handle is no longer live and later calls
  // refuse it.
  all.live.erase(list);
  return TRUE;
}

void InitCommonControls() {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  ++all.commonControlsCalls;
}

namespace HostControl {

// Both switches are set together; passing false and false restores normal behaviour.
void SetImageListFailures(bool failCreate, bool failAdd) {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  all.failCreate = failCreate;
  all.failAdd = failAdd;
}

int LiveImageLists() {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  return static_cast<int>(all.live.size());
}

// The images are copied out under the lock, so `info` is a snapshot that later adds do not change.
bool ImageListContents(HIMAGELIST list, ImageListInfo& info) {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  if (!isLive(all, list)) return false;
  info.width = list->width;
  info.height = list->height;
  info.flags = list->flags;
  info.images = list->images;
  return true;
}

int InitCommonControlsCalls() {
  ImageLists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  return all.commonControlsCalls;
}

}  // namespace HostControl
