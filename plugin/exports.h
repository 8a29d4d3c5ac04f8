// The plug-in library's four exports, with undecorated C names; each library defines them with its own answers.
#pragma once

#include <hostsdk.h>

// The host SDK the suite is built against: host release 9000, API 21, revision 0.
constexpr ULONG kLibVersion = 0x23281500;

// LibClassDesc's answer over a library's class table: null for an index outside it, negative ones included.
template <int N>
ClassDesc* classDescAt(ClassDesc* const (&classes)[N], int i) {
  return i >= 0 && i < N ? classes[i] : nullptr;
}

extern "C" __declspec(dllexport) const char* LibDescription();
extern "C" __declspec(dllexport) int LibNumberClasses();
extern "C" __declspec(dllexport) ClassDesc* LibClassDesc(int i);
extern "C" __declspec(dllexport) ULONG LibVersion();
