// The host's string type.
#pragma once

#include <string>

class MSTR {
 public:
  MSTR() = default;
  // A null pointer is stored as the empty string, so later comparisons and data() never see null.
  MSTR(const char* text) : text(text ? text : "") {}
  MSTR(std::string text) : text(std::move(text)) {}
  MSTR& operator=(const char* other) {
    text = other ? other : "";
    return *this;
  }
  const char* data() const { return text.c_str(); }
  // The pointer stays valid only until this string is changed or destroyed.
  operator const char*() const { return text.c_str(); }
  int Length() const { return static_cast<int>(text.size()); }
  // True for an empty string too: one built from null cannot be told apart from one built from "".
  bool isNull() const { return text.empty(); }
  bool operator==(const MSTR& other) const { return text == other.text; }
  bool operator!=(const MSTR& other) const { return text != other.text; }
  bool operator==(const char* other) const { return text == (other ? other : ""); }
  const std::string& str() const { return text; }

 private:
  std::string text;
};
typedef MSTR TSTR;
typedef char MCHAR;
