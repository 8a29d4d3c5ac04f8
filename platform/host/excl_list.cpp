// Exclusion lists and name tables, with loads that check every count against the chunk.
#include "host/excl_list.h"

#include <cstdint>
#include <mutex>

#include "host/iosave.h"
#include "host/node.h"
#include "excl_list_registry.h"

namespace {

IOResult write32(ISave& save, uint32_t value) {
  ULONG written = 0;
  // The value is written in the host's byte order, and only the call's result is passed back.
  return save.Write(&value, sizeof value, &written);
}

// Reads from the current chunk, keeping count of what is left of it.
class ChunkReader {
 public:
  // The budget is the current chunk's length at construction, so a reader has to be made after the
  // chunk is entered.
  explicit ChunkReader(ILoad& load) : load_(load), left_(load.CurChunkLength()) {}
  ULONG left() const { return left_; }
  bool read(void* buffer, ULONG bytes) {
    ULONG read = 0;
    // A read longer than what is left is refused before the loader is touched, so a count in the
    // data can never read past the chunk. A short read fails too, and the count left drops only on
    // success.
    if (bytes > left_ || load_.Read(buffer, bytes, &read) != IO_OK || read != bytes)
      return false;
    left_ -= bytes;
    return true;
  }
  bool read32(uint32_t& value) { return read(&value, sizeof value); }

 private:
  ILoad& load_;
  ULONG left_;
};

// Constant-initialised and never torn down: nodes deleted at exit still find them.
std::mutex listsLock;
// Head of a doubly linked list, threaded through each ExclList, of every live list. It is guarded
// by listsLock and walked by forgetInExclusionLists.
ExclList* firstList = nullptr;

}  // namespace

ExclList::ExclList() {
  std::lock_guard<std::mutex> guard(listsLock);
  next_ = firstList;
  if (firstList)
    firstList->previous_ = this;
  // Each new list is pushed onto the head.
  firstList = this;
}

// Delegating to the default constructor links the copy into the list first, and operator= then
// copies contents but never the links.
ExclList::ExclList(const ExclList& other) : ExclList() { *this = other; }

ExclList& ExclList::operator=(const ExclList& other) {
  if (this != &other) {
    // The lock is held while copying because forgetInExclusionLists edits nodes_ under the same
    // lock.
    std::lock_guard<std::mutex> guard(listsLock);
    flags_ = other.flags_;
    nodes_ = other.nodes_;
    mergedHandles_ = other.mergedHandles_;
  }
  return *this;
}

ExclList::~ExclList() {
  std::lock_guard<std::mutex> guard(listsLock);
  (previous_ ? previous_->next_ : firstList) = next_;
  if (next_)
    next_->previous_ = previous_;
}

void forgetInExclusionLists(INode* node) {
  std::lock_guard<std::mutex> guard(listsLock);
  for (ExclList* list = firstList; list; list = list->next_)
    for (int i = list->FindNode(node); i >= 0; i = list->FindNode(node))
      list->nodes_.Delete(i, 1);
}

int ExclList::FindNode(const INode* node) const {
  for (int i = 0; i < nodes_.Count(); ++i)
    if (nodes_[i] == node)
      return i;
  return -1;
}

int ExclList::AddNode(INode* node) {
  const int found = FindNode(node);
  // A node already listed is not added again; its existing index is returned.
  return found >= 0 ? found : nodes_.Append(1, &node);
}

void ExclList::SetSize(int size) { nodes_.SetCount(size); }

bool ExclList::Lights(const INode* node) const {
  // Without NT_AFFECT_ILLUM the list restricts nothing, and every node is lit.
  if (!TestFlag(NT_AFFECT_ILLUM))
    return true;
  const bool listed = node && FindNode(node) >= 0;
  // With NT_INCLUDE only listed nodes are lit; without it every node except the listed ones is
  // lit. A null node counts as unlisted.
  return TestFlag(NT_INCLUDE) ? listed : !listed;
}

IOResult ExclList::Save(ISave* save) const {
  IOResult result = write32(*save, flags_);
  if (result == IO_OK)
    result = write32(*save, uint32_t(nodes_.Count()));
  for (int i = 0; i < nodes_.Count() && result == IO_OK; ++i)
    result = write32(*save, nodes_[i] ? nodes_[i]->GetHandle() : 0u);
  return result;
}

IOResult ExclList::Load(ILoad* load) {
  ChunkReader in(*load);
  uint32_t flags = 0, count = 0;
  // Each handle takes 4 bytes, so a count above the remaining bytes / 4 is refused before anything
  // is read. With 12 bytes left, at most 3 handles are allowed.
  if (!in.read32(flags) || !in.read32(count) || count > in.left() / 4)
    return IO_ERROR;
  Tab<INode*> nodes;
  std::vector<ULONG> handles;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t handle = 0;
    if (!in.read32(handle))
      return IO_ERROR;
    handles.push_back(handle);
    // Every handle is kept for a later merge, while a handle with no node at present is left out
    // of the node list.
    if (INode* node = GetINodeByHandle(handle))
      nodes.Append(1, &node);
  }
  // Members are assigned only once the whole record has been read, so a failed load leaves the
  // list as it was.
  flags_ = flags;
  nodes_ = nodes;
  mergedHandles_ = handles;
  return IO_OK;
}

void ExclList::OnMerge(IMergeManager* manager) {
  if (!manager)
    return;
  Tab<INode*> nodes;
  for (ULONG old : mergedHandles_)
    if (INode* node = GetINodeByHandle(manager->GetNewHandle(old)))
      nodes.Append(1, &node);
  nodes_ = nodes;
}

IOResult NameTab::Load(ILoad* load) {
  ChunkReader in(*load);
  uint32_t flags = 0, count = 0;
  // Each name takes at least its 4-byte length.
  if (!in.read32(flags) || !in.read32(count) || count > in.left() / 4)
    return IO_ERROR;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    // Each length is checked against what is left of the chunk, so a name's allocation never
    // exceeds the chunk.
    if (!in.read32(length) || length > in.left())
      return IO_ERROR;
    std::string name(length, '\0');
    // A zero-length name skips the read and stays empty.
    if (length && !in.read(name.data(), length))
      return IO_ERROR;
    names.push_back(std::move(name));
  }
  flags_ = flags;
  names_ = std::move(names);
  return IO_OK;
}
