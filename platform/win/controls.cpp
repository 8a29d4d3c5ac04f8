// Headless drop-down lists, by dialog and control id.
#include "win/controls.h"

#include "hostsdk_control.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Items and texts are kept per (dialog, control id) pair, both under one lock.
struct Lists {
  std::mutex lock;
  std::map<std::pair<HWND, int>, std::vector<HostControl::ListItem>> items;
  std::map<std::pair<HWND, int>, std::string> texts;
};

Lists& lists() {
  // Allocated and never freed, so it stays usable even by code that runs during static
  // destruction.
  static Lists* instance = new Lists;
  return *instance;
}

}  // namespace

LRESULT SendDlgItemMessageA(HWND dialog, int controlId, UINT message, WPARAM wParam, LPARAM lParam) {
  Lists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  // operator[] creates an empty list for any pair it sees, even for messages that then fail.
  std::vector<HostControl::ListItem>& items = all.items[{dialog, controlId}];
  switch (message) {
    case CB_RESETCONTENT:
      items.clear();
      return 0;
    case CB_ADDSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      items.push_back({text ? text : "", 0});
      // Returns the new item's index: 0 for the first item, 1 for the second.
      return static_cast<LRESULT>(items.size() - 1);
    }
    case CB_SETITEMDATA:
      // An index past the end gives CB_ERR and changes nothing.
      if (wParam >= items.size()) return CB_ERR;
      items[wParam].data = lParam;
      return 0;
    default:
      // Any other message is not handled and gives CB_ERR.
      return CB_ERR;
  }
}

BOOL SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text) {
  Lists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  all.texts[{dialog, controlId}] = text ? text : "";
  return TRUE;
}

namespace HostControl {

// A control that was never set reads as empty, the same as one set to null.
std::string DialogItemText(HWND dialog, int controlId) {
  Lists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  const auto found = all.texts.find({dialog, controlId});
  return found == all.texts.end() ? std::string() : found->second;
}

std::vector<ListItem> ListItems(HWND dialog, int controlId) {
  Lists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  const auto found = all.items.find({dialog, controlId});
  return found == all.items.end() ? std::vector<ListItem>{} : found->second;
}

void ForgetDialog(HWND dialog) {
  Lists& all = lists();
  std::lock_guard<std::mutex> guard(all.lock);
  // Both maps drop every entry of the dialog; entries of other dialogs stay.
  for (auto it = all.items.begin(); it != all.items.end();) it = it->first.first == dialog ? all.items.erase(it) : ++it;
  for (auto it = all.texts.begin(); it != all.texts.end();) it = it->first.first == dialog ? all.texts.erase(it) : ++it;
}

}  // namespace HostControl
