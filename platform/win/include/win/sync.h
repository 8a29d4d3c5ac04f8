// Sleeping and events: the waiting calls of the platform.
#pragma once

#include "win/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// Wake masks of MsgWaitForMultipleObjects: this platform has no message queue, so no input ever arrives.
#define QS_ALLINPUT 0x04FFu

void Sleep(DWORD milliseconds);

// Events: a signalled manual-reset event releases every wait until a pulse resets it; a signalled auto-reset one
// releases one wait.
HANDLE CreateEventA(LPVOID attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
#define CreateEvent CreateEventA
// Releases the threads waiting at this moment (a manual-reset event) or one of them (an auto-reset one) and leaves
// the event not signalled; without a waiter it only resets the event.
BOOL PulseEvent(HANDLE event);
// Waits for one of the events or for input to the thread's message queue. This platform has no message queue, so it
// answers WAIT_OBJECT_0 + i for the event signalled, or WAIT_TIMEOUT; it waits on at most one event (WAIT_FAILED
// for more, or for waitAll).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
BOOL CloseHandle(HANDLE event);
