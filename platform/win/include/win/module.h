// Module start-up reason codes and the module-level calls a library makes from its start-up routine.
#pragma once

#include "win/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// The start-up routine every plug-in library exports.
typedef BOOL(WINAPI* DllMainProc)(HINSTANCE instance, ULONG reason, LPVOID reserved);

BOOL DisableThreadLibraryCalls(HMODULE module);
