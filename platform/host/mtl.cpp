// The host base data of materials and textures, and their scene chunks.
#include "host/iosave.h"
#include "host/mtl.h"


namespace {

// Sub-chunks of the base data.
constexpr USHORT kNameChunk = 0x0001;
constexpr USHORT kGBufferIdChunk = 0x0002;
constexpr USHORT kFlagsChunk = 0x0003;

IOResult writeWord(ISave* save, USHORT chunk, ULONG value) {
  // The value is written as exactly four bytes, keeping only the low 32 bits of a ULONG, so the
  // chunk has the same size on every platform.
  const std::uint32_t word = static_cast<std::uint32_t>(value);
  ULONG written = 0;
  save->BeginChunk(chunk);
  const IOResult result = save->Write(&word, sizeof word, &written);
  save->EndChunk();
  return result;
}

IOResult readWord(ILoad* load, ULONG& value) {
  std::uint32_t word = 0;
  ULONG read = 0;
  // A chunk of any other length is an error before anything is read; a three-byte chunk gives
  // IO_ERROR.
  if (load->CurChunkLength() != sizeof word) return IO_ERROR;
  const IOResult result = load->Read(&word, sizeof word, &read);
  // On a failed read, `value` keeps what it had.
  if (result == IO_OK) value = word;
  return result;
}

}  // namespace

// Only the name, G-buffer id and flags are copied; the target's references and derived-class data
// stay as they are.
MtlBase& MtlBase::operator=(const MtlBase& other) {
  name = other.name;
  gbufId = other.gbufId;
  mtlFlags = other.mtlFlags;
  return *this;
}

IOResult MtlBase::Save(ISave* save) {
  save->BeginChunk(kNameChunk);
  IOResult result = save->WriteCString(name.data());
  save->EndChunk();
  if (result != IO_OK) return result;
  if ((result = writeWord(save, kGBufferIdChunk, gbufId)) != IO_OK) return result;
  return writeWord(save, kFlagsChunk, mtlFlags);
}

IOResult MtlBase::Load(ILoad* load) {
  IOResult result;
  // Sub-chunks are read until OpenChunk stops answering IO_OK. IO_END is the normal end and
  // becomes IO_OK; any other result is passed back.
  while ((result = load->OpenChunk()) == IO_OK) {
    switch (load->CurChunkID()) {
      case kNameChunk: {
        char* text = nullptr;
        result = load->ReadCStringChunk(&text);
        if (result == IO_OK) name = text;
        break;
      }
      case kGBufferIdChunk:
        result = readWord(load, gbufId);
        break;
      case kFlagsChunk:
        result = readWord(load, mtlFlags);
        break;
      default:
        // Unknown ids are left unread and closed like the others, so a file with extra chunks
        // still loads.
        break;  // newer data: skipped
    }
    if (result != IO_OK) return result;
    if ((result = load->CloseChunk()) != IO_OK) return result;
  }
  return result == IO_END ? IO_OK : result;
}

float Texmap::EvalMono(ShadeContext& context) {
  const AColor c = EvalColor(context);
  // The plain mean of red, green and blue, ignoring alpha: (0.3, 0.6, 0.9) gives 0.6.
  return (c.r + c.g + c.b) / 3.0f;
}
