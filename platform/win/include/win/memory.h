// Virtual memory: committed pages, large ones where the system has them.
#pragma once

#include "win/types.h"

typedef std::size_t SIZE_T;

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define MEM_LARGE_PAGES 0x20000000
#define PAGE_READWRITE 0x04

// Zero-filled read-write pages at an address of the system's choosing (address must be null here). With
// MEM_LARGE_PAGES the size must be a multiple of GetLargePageMinimum(). A page becomes present on its first write.
// Null when memory runs out or a request is not one this platform serves.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// Releases a whole allocation: size 0 and MEM_RELEASE, as the system asks. FALSE for anything else.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
// The size and alignment of a large page; 0 where the system has none.
SIZE_T GetLargePageMinimum();
