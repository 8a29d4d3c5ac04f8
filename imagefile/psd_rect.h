// A rectangle of a PSD file (layer, mask, group bounds), top and left inclusive, bottom and right exclusive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct PsdRect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;

  // Sizes in 64 bits: a rectangle from the file may span more than 32 bits allows.
  int64_t width() const { return int64_t(right) - left; }
  int64_t height() const { return int64_t(bottom) - top; }
  int64_t area() const { return width() * height(); }
  bool isEmpty() const { return width() <= 0 || height() <= 0; }

  bool contains(int64_t row, int64_t column) const {
    return top <= row && row < bottom && left <= column && column < right;
  }
  // Index of an inside point in row order.
  std::size_t indexOf(int64_t row, int64_t column) const {
    return std::size_t((row - top) * width() + column - left);
  }

  // The smallest rectangle holding both.
  PsdRect unite(const PsdRect& other) const {
    return {std::min(top, other.top), std::min(left, other.left), std::max(bottom, other.bottom),
            std::max(right, other.right)};
  }
  // The common part; empty rectangles come out with zero width or height.
  PsdRect intersect(const PsdRect& other) const {
    PsdRect r{std::max(top, other.top), std::max(left, other.left), std::min(bottom, other.bottom),
              std::min(right, other.right)};
    if (r.bottom < r.top)
      r.bottom = r.top;
    if (r.right < r.left)
      r.right = r.left;
    return r;
  }
  bool operator==(const PsdRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
};
