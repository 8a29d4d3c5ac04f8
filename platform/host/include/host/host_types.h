// The host's basic scalar types and codes shared by its interfaces.
#pragma once

#include "win/types.h"

// Host time in ticks.
typedef int TimeValue;
#define TIME_NegInfinity TimeValue(0x80000000)
#define TIME_PosInfinity TimeValue(0x7fffffff)

typedef ULONG SClass_ID;
typedef unsigned int RefMessage;
typedef ULONG_PTR PartID;
typedef short ParamID;
typedef short BlockID;
typedef short MapID;

// Super class ids.
#define REF_TARGET_CLASS_ID 0x00000103
#define PARAMETER_BLOCK2_CLASS_ID 0x00000082
#define MATERIAL_CLASS_ID 0x00000c00
#define TEXMAP_CLASS_ID 0x00000c10
#define RENDERER_CLASS_ID 0x00000f00

// Answers of a reference maker to a change message.
enum RefResult { REF_FAIL = 0, REF_SUCCEED = 1, REF_STOP = 3 };

// Change messages and parts.
#define REFMSG_CHANGE 0x00000050u
// Sent to each maker that still holds a target being deleted, before its reference is cleared.
#define REFMSG_TARGET_DELETED 0x00000090u
#define PART_ALL 0x7fffffffu

// Results of scene file reads and writes.
enum IOResult { IO_OK = 0, IO_END = 1, IO_ERROR = 2 };
