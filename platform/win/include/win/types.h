// The Windows base types and calling-convention words that plug-in code is written with.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned short USHORT;
typedef unsigned int UINT;
typedef unsigned long ULONG;
typedef unsigned int DWORD;
typedef long LONG;
typedef std::uintptr_t ULONG_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;

struct SIZE {
  LONG cx;
  LONG cy;
};

// Handles are distinct opaque pointer types, as on the real platform.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HWND__;
typedef HWND__* HWND;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
typedef void* HGDIOBJ;
typedef void* HANDLE;

#define WINAPI

// Plug-in libraries mark their exports the Windows way; here that means default ELF visibility.
#ifndef __declspec
#define __declspec(x) __attribute__((visibility("default")))
#endif
