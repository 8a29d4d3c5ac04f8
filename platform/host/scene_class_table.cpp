// The class table of a scene file.
#include "scene_class_table.h"

#include "host/class_directory.h"
#include "host/paramblock.h"
#include "host/paramblock_desc.h"
#include "hex_text.h"

#include <algorithm>

namespace {

// Sub-chunk ids of the table: each class is an entry chunk holding an identity chunk, a name chunk
// and, when the library is known, a library chunk.
constexpr USHORT kEntryChunk = 0x1007;
constexpr USHORT kIdentityChunk = 0x1008;
constexpr USHORT kNameChunk = 0x1009;
constexpr USHORT kLibraryChunk = 0x100a;

// The class an object needs to be loaded: its own, or for a parameter block its owner's.
ClassDesc* classNeeded(ReferenceTarget& object) {
  // A parameter block's own class is not what has to be found at load time but its descriptor's
  // owner class; a block with no descriptor gives null, and Write skips it.
  if (auto* block = dynamic_cast<IParamBlock2*>(&object)) return block->GetDesc() ? block->GetDesc()->cd : nullptr;
  return ClassDirectory::Instance().Find(object.SuperClassID(), object.ClassID());
}

// Only the result of Write is passed on; the byte count is not checked, and the chunk is closed
// even when writing fails so that chunk nesting stays balanced.
IOResult writeChunk(ISave& save, USHORT id, const void* data, ULONG bytes) {
  ULONG written = 0;
  save.BeginChunk(id);
  const IOResult result = save.Write(data, bytes, &written);
  save.EndChunk();
  return result;
}

IOResult writeTextChunk(ISave& save, USHORT id, const std::string& text) {
  save.BeginChunk(id);
  const IOResult result = save.WriteCString(text.c_str());
  save.EndChunk();
  return result;
}

// A file's text in a message: printable characters only, and not too many of them.
std::string printable(const std::string& text) {
  constexpr size_t kMaxShown = 200;
  std::string shown;
  // Control characters, DEL and (where char is signed) every byte from 0x80 up become '?'.
  for (char c : text.substr(0, kMaxShown)) shown += c >= 0x20 && c < 0x7f ? c : '?';
  // A 250-character text shows as its first 200 characters followed by "...".
  return text.size() > kMaxShown ? shown + "..." : shown;
}

}  // namespace

// Classes are deduplicated by descriptor pointer with a linear search, so the first object of each
// class fixes that class's position in the table.
IOResult SceneClassTable::Write(ISave& save, const std::vector<ReferenceTarget*>& objects) {
  std::vector<ClassDesc*> written;
  IOResult result = IO_OK;
  for (ReferenceTarget* object : objects) {
    ClassDesc* desc = classNeeded(*object);
    if (desc == nullptr || std::find(written.begin(), written.end(), desc) != written.end()) continue;
    written.push_back(desc);
    // Three 32-bit words: the super class id, then the class id's two parts.
    const std::uint32_t identity[3] = {static_cast<std::uint32_t>(desc->SuperClassID()),
                                       static_cast<std::uint32_t>(desc->ClassID().PartA()),
                                       static_cast<std::uint32_t>(desc->ClassID().PartB())};
    const std::string library = ClassDirectory::Instance().LibraryOf(desc);
    // The entry chunk is opened and closed even after a failure; later entries are then written
    // empty, and the first error is the one returned.
    save.BeginChunk(kEntryChunk);
    if (result == IO_OK) result = writeChunk(save, kIdentityChunk, identity, sizeof identity);
    // A class with no name is written with an empty name.
    if (result == IO_OK) result = writeTextChunk(save, kNameChunk, desc->ClassName() ? desc->ClassName() : "");
    // With no known library the chunk is left out, and the reader keeps an empty library.
    if (result == IO_OK && !library.empty()) result = writeTextChunk(save, kLibraryChunk, library);
    save.EndChunk();
  }
  return result;
}

// Sub-chunks may come in any order; unknown ones are skipped, and a repeated name or library chunk
// overwrites the earlier one.
IOResult SceneClassTable::ReadEntry(ILoad& load, Entry& entry) {
  bool haveIdentity = false;
  IOResult result;
  while ((result = load.OpenChunk()) == IO_OK) {
    ULONG read = 0;
    char* text = nullptr;
    switch (load.CurChunkID()) {
      case kIdentityChunk:
        // The identity must be exactly three words; any other length is damage, not a different
        // format.
        if (load.CurChunkLength() != sizeof entry.identity ||
            load.Read(entry.identity, sizeof entry.identity, &read) != IO_OK)
          return IO_ERROR;
        haveIdentity = true;
        break;
      case kNameChunk:
      case kLibraryChunk:
        if (load.ReadCStringChunk(&text) != IO_OK) return IO_ERROR;
        (load.CurChunkID() == kNameChunk ? entry.name : entry.library) = text;
        break;
      default:
        break;
    }
    if (load.CloseChunk() != IO_OK) return IO_ERROR;
  }
  // The loop must end at the end of the entry, and an entry without an identity is rejected.
  return result == IO_END && haveIdentity ? IO_OK : IO_ERROR;
}

IOResult SceneClassTable::Read(ILoad& load) {
  IOResult result;
  while ((result = load.OpenChunk()) == IO_OK) {
    // Chunks other than entries are skipped, but each must still close cleanly.
    if (load.CurChunkID() == kEntryChunk) {
      entries.emplace_back();
      if (ReadEntry(load, entries.back()) != IO_OK) return IO_ERROR;
    }
    if (load.CloseChunk() != IO_OK) return IO_ERROR;
  }
  return result == IO_END ? IO_OK : IO_ERROR;
}

std::string SceneClassTable::MissingClassMessage(SClass_ID superClassId, const Class_ID& classId) const {
  // Entries are matched on all three words; the first match wins.
  const auto known = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.identity[0] == static_cast<std::uint32_t>(superClassId) && e.identity[1] == classId.PartA() &&
           e.identity[2] == classId.PartB();
  });
  const bool found = known != entries.end();
  std::string text = "class ";
  // The name and library come from the file, so they are shown through printable.
  if (found && !known->name.empty()) text += "\"" + printable(known->name) + "\" ";
  text += "(super class " + HexText(superClassId) + ", class id " + HexText(classId.PartA()) + ", " +
          HexText(classId.PartB()) + ") is missing: ";
  // For example, a known entry with a name and a library gives: class "name" (super class …, class
  // id …, …) is missing: its plug-in library file is not loaded.
  if (found && !known->library.empty())
    return text + "its plug-in library " + printable(known->library) + " is not loaded";
  // Reached when the table has no entry for the class, or has one without a library.
  return text + "no loaded plug-in library offers it";
}
