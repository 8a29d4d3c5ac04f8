// Reference-counted element arrays: the working buffers of the image readers and writer. The counter
// allocates and frees the elements, so an array is released through the same module that made it.
#pragma once

#include <new>
#include <utility>

namespace KUtils {

template <class T>
class RefCounter {
 public:
  int count = 1;

  virtual T* allocate(int n) { return n > 0 ? new (std::nothrow) T[n] : nullptr; }
  virtual void free(T* elements) { delete[] elements; }
  virtual void destroy() { delete this; }

 protected:
  virtual ~RefCounter() = default;  // only destroy() ends a counter
};

// A shared handle on an element array and its counter.
template <class T>
class RefArray {
 public:
  RefArray() = default;
  RefArray(const RefArray& other) : elements(other.elements), counter(other.counter) {
    if (counter)
      ++counter->count;
  }
  RefArray(RefArray&& other) noexcept
      : elements(std::exchange(other.elements, nullptr)), counter(std::exchange(other.counter, nullptr)) {}
  RefArray& operator=(RefArray other) noexcept {
    std::swap(elements, other.elements);
    std::swap(counter, other.counter);
    return *this;
  }
  ~RefArray() { release(); }

  // A fresh array of n elements in place of the current one; false (and empty) when it cannot be had.
  bool allocate(int n) {
    release();
    counter = new (std::nothrow) RefCounter<T>;
    if (!counter)
      return false;
    elements = counter->allocate(n);
    if (!elements) {
      release();
      return false;
    }
    return true;
  }

  void release() {
    if (counter && --counter->count < 1) {
      counter->free(elements);
      counter->destroy();
    }
    elements = nullptr;
    counter = nullptr;
  }

  T* data() const { return elements; }
  T& operator[](int i) const { return elements[i]; }

 private:
  T* elements = nullptr;
  RefCounter<T>* counter = nullptr;
};

}  // namespace KUtils
