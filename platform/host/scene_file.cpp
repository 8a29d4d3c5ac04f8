// The scene writer and loader.
#include "host/scene_file.h"

#include "host/chunk_file.h"
#include "host/class_directory.h"
#include "host/paramblock.h"
#include "scene_class_table.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// A scene chunk wraps a class table chunk, one object chunk per saved object (each holding class,
// data and references chunks) and a roots chunk.
constexpr USHORT kSceneChunk = 0x1000;
constexpr USHORT kObjectChunk = 0x1001;
constexpr USHORT kClassChunk = 0x1002;
constexpr USHORT kDataChunk = 0x1003;
constexpr USHORT kReferencesChunk = 0x1004;
constexpr USHORT kRootsChunk = 0x1005;
constexpr USHORT kClassTableChunk = 0x1006;

// Sets the message only when the caller asked for one; always returns IO_ERROR, so callers can
// return its result directly.
IOResult fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return IO_ERROR;
}

// Numbers objects children first, each once. A referenced target that lives apart from its makers (a scene node)
// is not one of them: its maker saves what names it.
struct ObjectTable {
  // An object maps to -1 while its references are still being added, and to its final number
  // afterwards.
  std::map<ReferenceTarget*, int> numbers;
  std::vector<ReferenceTarget*> order;

  // Each object's references are added first, so every saved target gets a lower number than its
  // makers: root R holding A holding B gives B 0, A 1, R 2. Targets not owned by references and
  // objects already present are skipped.
  int Add(ReferenceTarget* object) {
    auto found = numbers.find(object);
    if (found != numbers.end()) return found->second;
    // In a loop A→B→A, A is at -1 when B is added, so B is 0 and A is 1; B's reference to A is
    // then saved as 1, a forward number that the loader rejects.
    numbers[object] = -1;  // in progress: a cycle is caught by the loader's back-reference rule
    for (int i = 0; i < object->NumRefs(); ++i)
      if (ReferenceTarget* target = object->GetReference(i);
          target && target->IsOwnedByReferences() && numbers.count(target) == 0)
        Add(target);
    numbers[object] = static_cast<int>(order.size());
    order.push_back(object);
    return numbers[object];
  }
  // The number of a saved object; -1 for none and for a target that is not saved.
  std::int32_t NumberOf(ReferenceTarget* target) const {
    // Null and targets that were never numbered both give -1, so their slots are saved empty.
    const auto found = target ? numbers.find(target) : numbers.end();
    return found == numbers.end() ? -1 : found->second;
  }
};

// A count word followed by the words; an empty list is the count alone.
IOResult writeWords(ISave& save, const std::vector<std::int32_t>& words) {
  ULONG written = 0;
  const std::int32_t count = static_cast<std::int32_t>(words.size());
  IOResult result = save.Write(&count, sizeof count, &written);
  if (result == IO_OK && !words.empty())
    result = save.Write(words.data(), static_cast<ULONG>(words.size() * sizeof(std::int32_t)), &written);
  return result;
}

// Reads a counted list of words that fills the chunk exactly.
IOResult readWords(ILoad& load, std::vector<std::int32_t>& words) {
  std::int32_t count = 0;
  ULONG read = 0;
  const ULONG length = load.CurChunkLength();
  // The chunk must at least hold the count word.
  if (length < sizeof count || load.Read(&count, sizeof count, &read) != IO_OK) return IO_ERROR;
  // The count must account for the whole rest of the chunk: a 12-byte chunk must hold a count of
  // 2, and a 13-byte chunk is rejected.
  if (count < 0 || static_cast<ULONG>(count) != (length - sizeof count) / sizeof(std::int32_t) ||
      (length - sizeof count) % sizeof(std::int32_t) != 0)
    return IO_ERROR;
  words.resize(static_cast<size_t>(count));
  // A count of 0 reads nothing more.
  return count == 0 ? IO_OK : load.Read(words.data(), static_cast<ULONG>(count * sizeof(std::int32_t)), &read);
}

// A slot that the new object filled itself (a parameter block made at creation) takes only a target
// of the same class, and a block only of the same descriptor: the object's code relies on that.
bool fitsSlot(ReferenceTarget& maker, int slot, ReferenceTarget& target) {
  // An empty slot accepts a target of any class.
  ReferenceTarget* current = maker.GetReference(slot);
  if (current == nullptr) return true;
  if (current->SuperClassID() != target.SuperClassID() || current->ClassID() != target.ClassID()) return false;
  auto* currentBlock = dynamic_cast<IParamBlock2*>(current);
  auto* targetBlock = dynamic_cast<IParamBlock2*>(&target);
  // Once the classes match, a slot holding anything other than a block fits; a slot holding a
  // block needs a block with the same descriptor.
  return currentBlock == nullptr || (targetBlock != nullptr && currentBlock->GetDesc() == targetBlock->GetDesc());
}

struct LoadedObject {
  // Owns the loaded object until linking; `references` holds the saved slot numbers, -1 for empty.
  SceneObject object;
  std::vector<std::int32_t> references;
};

// Sub-chunks may come in any order, but the data chunk needs the class chunk before it and may
// appear only once.
IOResult loadObject(ILoad& load, LoadedObject& loaded, const SceneClassTable& classes, std::string* error) {
  bool haveClass = false, haveData = false;
  std::uint32_t identity[3] = {0, 0, 0};
  IOResult result;
  while ((result = load.OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (load.CurChunkID()) {
      case kClassChunk:
        if (load.CurChunkLength() != sizeof identity || load.Read(identity, sizeof identity, &read) != IO_OK)
          return fail(error, "damaged class record");
        haveClass = true;
        break;
      case kDataChunk: {
        if (!haveClass || haveData) return fail(error, "object data without its class record");
        haveData = true;
        const Class_ID classId(identity[1], identity[2]);
        // Blocks load through LoadParameterBlock2, which on failure may still report the owner
        // class it needed.
        if (identity[0] == PARAMETER_BLOCK2_CLASS_ID) {
          SClass_ID ownerSuperClassId = 0;
          Class_ID ownerClassId;
          loaded.object.reset(LoadParameterBlock2(&load, nullptr, ownerSuperClassId, ownerClassId));
          if (loaded.object) break;
          // A block cannot load without the class it belongs to: name that class rather than the block.
          if (ownerSuperClassId != 0 && !ClassDirectory::Instance().Find(ownerSuperClassId, ownerClassId))
            return fail(error, classes.MissingClassMessage(ownerSuperClassId, ownerClassId));
          return fail(error, "damaged parameter block or unknown block descriptor");
        }
        ClassDesc* desc = ClassDirectory::Instance().Find(identity[0], classId);
        if (desc == nullptr) return fail(error, classes.MissingClassMessage(identity[0], classId));
        auto* created = static_cast<Animatable*>(desc->Create(TRUE));
        // The created object may not be a ReferenceTarget; it is then deleted and loading fails.
        auto* target = dynamic_cast<ReferenceTarget*>(created);
        if (target == nullptr) {
          if (created) created->DeleteThis();
          return fail(error, std::string("class \"") + desc->ClassName() + "\" made no object");
        }
        // Owned before Load runs, so a failing Load leaves nothing leaked when the record is
        // dropped.
        loaded.object.reset(target);
        if (target->Load(&load) != IO_OK) return fail(error, std::string("\"") + desc->ClassName() + "\" data is damaged");
        break;
      }
      case kReferencesChunk:
        if (readWords(load, loaded.references) != IO_OK) return fail(error, "damaged reference list");
        break;
      default:
        break;
    }
    if (load.CloseChunk() != IO_OK) return fail(error, "damaged chunk");
  }
  // The loop must end at the end of the object chunk, not on a read error.
  if (result != IO_END) return fail(error, "damaged object record");
  if (!loaded.object) return fail(error, "an object record without data");
  return IO_OK;
}

}  // namespace

// Roots are numbered together with everything reachable from them; null roots are left out of the
// numbering.
IOResult SaveScene(const std::string& path, const std::vector<ReferenceTarget*>& roots, std::string* error) {
  ObjectTable table;
  for (ReferenceTarget* root : roots)
    if (root) table.Add(root);
  // The loader requires roots to be unreferenced, so a root held by another saved object is
  // refused here rather than written.
  for (ReferenceTarget* root : roots)
    for (ReferenceTarget* object : table.order)
      for (int i = 0; object != root && i < object->NumRefs(); ++i)
        if (object->GetReference(i) == root) return fail(error, "a root object is also referenced by another object");

  ChunkFileWriter writer;
  writer.BeginChunk(kSceneChunk);
  // The class table comes first because the loader reads chunks in file order and needs it for
  // missing-class messages while loading objects.
  writer.BeginChunk(kClassTableChunk);
  IOResult result = SceneClassTable::Write(writer, table.order);
  writer.EndChunk();
  if (result != IO_OK) return fail(error, "cannot write the class table");
  // Objects are written in table order, children before makers, which is what lets the loader
  // accept only backward references.
  for (ReferenceTarget* object : table.order) {
    writer.BeginChunk(kObjectChunk);
    const std::uint32_t identity[3] = {static_cast<std::uint32_t>(object->SuperClassID()),
                                       static_cast<std::uint32_t>(object->ClassID().PartA()),
                                       static_cast<std::uint32_t>(object->ClassID().PartB())};
    ULONG written = 0;
    writer.BeginChunk(kClassChunk);
    result = writer.Write(identity, sizeof identity, &written);
    writer.EndChunk();
    if (result != IO_OK) return fail(error, "cannot write a class record");
    writer.BeginChunk(kDataChunk);
    result = object->Save(&writer);
    writer.EndChunk();
    if (result != IO_OK) return fail(error, "an object failed to save itself");
    std::vector<std::int32_t> references;
    // One number per slot, -1 for an empty slot or a target that is not saved.
    for (int i = 0; i < object->NumRefs(); ++i) {
      ReferenceTarget* target = object->GetReference(i);
      references.push_back(table.NumberOf(target));
    }
    writer.BeginChunk(kReferencesChunk);
    result = writeWords(writer, references);
    writer.EndChunk();
    // Closes the object chunk; the reference list result is checked after both closes so the
    // chunks stay balanced.
    writer.EndChunk();
    if (result != IO_OK) return fail(error, "cannot write a reference list");
  }
  std::vector<std::int32_t> rootNumbers;
  for (ReferenceTarget* root : roots) rootNumbers.push_back(table.NumberOf(root));
  writer.BeginChunk(kRootsChunk);
  result = writeWords(writer, rootNumbers);
  writer.EndChunk();
  writer.EndChunk();
  // A failure to write the roots and a failure to finish the file share one message naming the
  // path.
  if (result != IO_OK || writer.Finish(path) != IO_OK) return fail(error, "cannot write " + path);
  return IO_OK;
}

// Roots are cleared first, so a file that cannot be opened leaves the list empty.
IOResult LoadScene(const std::string& path, std::vector<SceneObject>& roots, std::string* error) {
  roots.clear();
  ChunkFileReader reader(path);
  if (!reader.IsOpen()) return fail(error, path + " is no scene file or cannot be read");
  return LoadScene(reader, roots, error);
}

// Objects stay owned by `objects` until linking, so every early return destroys all that was
// loaded.
IOResult LoadScene(ILoad& load, std::vector<SceneObject>& roots, std::string* error) {
  roots.clear();
  std::vector<LoadedObject> objects;
  SceneClassTable classes;
  std::vector<std::int32_t> rootNumbers;
  // The first chunk must be the scene chunk; everything else is read inside it.
  if (load.OpenChunk() != IO_OK || load.CurChunkID() != kSceneChunk) return fail(error, "no scene chunk");
  IOResult result;
  // Chunk ids other than objects, class table and roots are skipped.
  while ((result = load.OpenChunk()) == IO_OK) {
    if (load.CurChunkID() == kObjectChunk) {
      objects.emplace_back();
      if (loadObject(load, objects.back(), classes, error) != IO_OK) return IO_ERROR;
    } else if (load.CurChunkID() == kClassTableChunk) {
      if (classes.Read(load) != IO_OK) return fail(error, "damaged class table");
    } else if (load.CurChunkID() == kRootsChunk) {
      if (readWords(load, rootNumbers) != IO_OK) return fail(error, "damaged root list");
    }
    if (load.CloseChunk() != IO_OK) return fail(error, "damaged chunk");
  }
  // The scene chunk must end cleanly and then be closed itself.
  if (result != IO_END || load.CloseChunk() != IO_OK) return fail(error, "damaged scene chunk");

  // Check every number before linking anything: a reference points to an earlier object of a slot
  // the object has; a root is a saved object that nothing references.
  std::vector<bool> referenced(objects.size(), false);
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto& references = objects[i].references;
    // A saved list longer than the loaded object's slots is rejected rather than cut short.
    if (references.size() > static_cast<size_t>(objects[i].object->NumRefs()))
      return fail(error, "an object has more references than slots");
    for (size_t slot = 0; slot < references.size(); ++slot) {
      const std::int32_t number = references[slot];
      // Only earlier objects may be named: object 2 may reference 0 or 1 but not 2 or 3, which
      // also rules out self-references and loops.
      if (number < -1 || number >= static_cast<std::int32_t>(i)) return fail(error, "a reference points forward");
      if (number < 0) continue;
      referenced[static_cast<size_t>(number)] = true;
      if (!fitsSlot(*objects[i].object, static_cast<int>(slot), *objects[static_cast<size_t>(number)].object))
        return fail(error, "a reference of another kind than its slot holds");
    }
  }
  // A root must be in range, referenced by no object, and listed once; roots {1, 1} fail on the
  // count.
  for (std::int32_t number : rootNumbers)
    if (number < 0 || number >= static_cast<std::int32_t>(objects.size()) || referenced[static_cast<size_t>(number)] ||
        std::count(rootNumbers.begin(), rootNumbers.end(), number) > 1)
      return fail(error, "a bad root number");

  // Link. A referenced object then belongs to the objects that reference it.
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto& references = objects[i].references;
    for (size_t slot = 0; slot < references.size(); ++slot)
      if (references[slot] >= 0)
        objects[i].object->ReplaceReference(static_cast<int>(slot),
                                            objects[static_cast<size_t>(references[slot])].object.get());
  }
  // Referenced objects now belong to their makers, so their owning pointers let go; otherwise each
  // would be deleted twice.
  for (size_t i = 0; i < objects.size(); ++i)
    if (referenced[i]) objects[i].object.release();
  // Roots are handed out in the order of the saved root list.
  for (std::int32_t number : rootNumbers) roots.push_back(std::move(objects[static_cast<size_t>(number)].object));
  // Objects finish their loading once the whole scene stands; those that are neither referenced nor roots are
  // dropped with `objects` afterwards.
  load.RunPostLoadCallbacks();
  return IO_OK;
}
