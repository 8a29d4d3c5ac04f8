// The plug-in library's module globals and its start-up routine. A library with a start-up routine of its own
// defines hInstance and DllMain itself; every other library gets both from dll_main.cpp.
#pragma once

#include <windows.h>

// The library's module handle: resources, class descriptors and roll-outs hand it to the host.
extern HINSTANCE hInstance;
// Set by the first call of the start-up routine, which initialises the host's controls once.
extern int controlsInitialised;

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE module, ULONG reason, LPVOID reserved);
