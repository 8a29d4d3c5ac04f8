// Scene load and save of a material's or texture's host base data, wrapped in chunk 0x4000. The parameter
// block, reference 0, is saved by the host on its own.
#pragma once

#include <hostsdk.h>

#include <functional>

constexpr USHORT kBaseDataChunk = 0x4000;

// Writes the base data in its chunk; a failure is returned at once.
IOResult saveBaseData(MtlBase& object, ISave* isave);
// Reads the base data from its chunk, handing every other chunk, open, to otherChunk (none: skipped). Only the end
// of the chunks is success: a read error, of a chunk, of the base data or from otherChunk, is returned.
IOResult loadBaseData(MtlBase& object, ILoad* iload, const std::function<IOResult(ILoad*)>& otherChunk = nullptr);
