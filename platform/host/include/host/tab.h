// The host's growable table of plain values.
#pragma once

#include <vector>

template <class T>
class Tab {
 public:
  int Count() const { return int(items_.size()); }
  T& operator[](int i) { return items_[size_t(i)]; }
  const T& operator[](int i) const { return items_[size_t(i)]; }
  // Appends count items; returns the index of the first.
  int Append(int count, const T* items) {
    const int at = Count();
    for (int i = 0; i < count && items; ++i)
      items_.push_back(items[i]);
    return at;
  }
  void Delete(int start, int count) {
    if (start >= 0 && count > 0 && start + count <= Count())
      items_.erase(items_.begin() + start, items_.begin() + start + count);
  }
  void SetCount(int count) { items_.resize(count > 0 ? size_t(count) : 0u); }

 private:
  std::vector<T> items_;
};
