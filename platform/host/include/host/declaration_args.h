// Arguments of the host's declaration formats (parameter blocks, interfaces), captured with their
// types. The declarations are written as one long argument list; taking it as a typed pack rather
// than C varargs lets the parser know where the list really ends and whether a number was written
// as a float or as an integer.
#pragma once

#include "host/color.h"
#include "host/point3.h"
#include "win/types.h"

#include <cstdint>
#include <type_traits>

struct DeclarationArg {
  enum Kind { Integer, Float, String, ColorPointer, Point3Pointer, Pointer };
  Kind kind = Integer;
  std::int64_t integer = 0;
  double real = 0.0;
  const char* text = nullptr;
  const void* pointer = nullptr;

  // Tags and codes are 32-bit words, whether written signed or unsigned.
  std::uint32_t word() const { return static_cast<std::uint32_t>(integer); }
  bool isNullPointer() const {
    return (kind == Pointer && pointer == nullptr) || (kind == Integer && integer == 0);
  }
};

template <typename T>
DeclarationArg ToDeclarationArg(T value) {
  DeclarationArg arg;
  if constexpr (std::is_floating_point_v<T>) {
    arg.kind = DeclarationArg::Float;
    arg.real = static_cast<double>(value);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    arg.kind = DeclarationArg::Integer;
    arg.integer = static_cast<std::int64_t>(value);
  } else if constexpr (std::is_null_pointer_v<T>) {
    arg.kind = DeclarationArg::Pointer;
  } else if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<Pointee, char>) {
      arg.kind = DeclarationArg::String;
      arg.text = value;
    } else if constexpr (std::is_same_v<Pointee, Color>) {
      arg.kind = DeclarationArg::ColorPointer;
      arg.pointer = value;
    } else if constexpr (std::is_same_v<Pointee, Point3>) {
      arg.kind = DeclarationArg::Point3Pointer;
      arg.pointer = value;
    } else {
      arg.kind = DeclarationArg::Pointer;
      arg.pointer = reinterpret_cast<const void*>(value);
    }
  } else {
    static_assert(std::is_pointer_v<T>, "a declaration takes numbers, strings and pointers only");
  }
  return arg;
}
