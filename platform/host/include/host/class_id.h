// Class and interface identities: pairs of 32-bit words.
#pragma once

#include "win/types.h"

class Class_ID {
 public:
  // Both words are all ones by default.
  constexpr Class_ID() : a(0xffffffffu), b(0xffffffffu) {}
  constexpr Class_ID(ULONG partA, ULONG partB) : a(partA), b(partB) {}
  constexpr ULONG PartA() const { return a; }
  constexpr ULONG PartB() const { return b; }
  constexpr bool operator==(const Class_ID& other) const { return a == other.a && b == other.b; }
  constexpr bool operator!=(const Class_ID& other) const { return !(*this == other); }
  // Orders by the first word, then the second: for example (1,9) < (2,0) < (2,1). This lets a
  // Class_ID serve as a std::map key.
  constexpr bool operator<(const Class_ID& other) const { return a < other.a || (a == other.a && b < other.b); }

 private:
  ULONG a;
  ULONG b;
};

// Has the same two-word layout as Class_ID but is a separate type, so the two kinds of id cannot
// be compared with each other. It has no ordering.
class Interface_ID {
 public:
  constexpr Interface_ID() : a(0xffffffffu), b(0xffffffffu) {}
  constexpr Interface_ID(ULONG partA, ULONG partB) : a(partA), b(partB) {}
  constexpr ULONG PartA() const { return a; }
  constexpr ULONG PartB() const { return b; }
  constexpr bool operator==(const Interface_ID& other) const { return a == other.a && b == other.b; }
  constexpr bool operator!=(const Interface_ID& other) const { return !(*this == other); }

 private:
  ULONG a;
  ULONG b;
};
