// The renderer's growable array: a count, a grow step, a capacity and the elements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace KUtils {

template <typename T, int Step>
class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  int growStep() const { return step_; }
  const T* data() const { return elements_.get(); }
  T& operator[](int i) { return elements_[i]; }
  const T& operator[](int i) const { return elements_[i]; }

  // Appends one element; a full table grows to the next multiple of the step above the new count.
  void append(const T& value) {
    const int n = count_ + 1;
    if (n > capacity_) {
      const int newCapacity = n + step_ - (n % step_);
      std::unique_ptr<T[]> grown(new T[static_cast<size_t>(newCapacity)]);
      std::copy(elements_.get(), elements_.get() + count_, grown.get());
      elements_ = std::move(grown);
      capacity_ = newCapacity;
    }
    elements_[n - 1] = value;
    count_ = n;
  }

  // Frees the storage; the grow step stays.
  void clear() {
    elements_.reset();
    count_ = 0;
    capacity_ = 0;
  }

 private:
  int count_ = 0;
  int step_ = Step;
  int capacity_ = 0;
  std::unique_ptr<T[]> elements_;
};

}  // namespace KUtils
