/*
 * Saves the host base data by nesting MtlBase::Save inside chunk 0x4000. Loads it by walking the
 * chunks in order: the base data chunk goes to MtlBase::Load, and every other chunk goes to
 * otherChunk.
 */
#include "plugin/base_data_io.h"

IOResult saveBaseData(MtlBase& object, ISave* isave) {
  isave->BeginChunk(kBaseDataChunk);
  const IOResult result = object.MtlBase::Save(isave);
  if (result != IO_OK) return result;
  isave->EndChunk();
  return IO_OK;
}

IOResult loadBaseData(MtlBase& object, ILoad* iload, const std::function<IOResult(ILoad*)>& otherChunk) {
  IOResult opened;
  while ((opened = iload->OpenChunk()) == IO_OK) {
    IOResult result = IO_OK;
    if (iload->CurChunkID() == kBaseDataChunk)
      result = object.MtlBase::Load(iload);
    else if (otherChunk)
      result = otherChunk(iload);
    // Each opened chunk is closed before any error returns; a read error is returned in preference
    // to a close error.
    const IOResult closed = iload->CloseChunk();
    if (result != IO_OK) return result;
    if (closed != IO_OK) return closed;
  }
  // IO_END from OpenChunk is the normal end of the chunks; any other result is passed up.
  return opened == IO_END ? IO_OK : opened;
}
