// Numbers in the host's messages: ids and versions as eight hexadecimal digits.
#pragma once

#include "host/host_types.h"

#include <cstdio>
#include <string>

inline std::string HexText(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}
