// A light's exclusion list: the nodes it includes or excludes, and the older name table it was saved as.
#pragma once

#include <string>
#include <vector>

#include "host/host_types.h"
#include "host/tab.h"

class INode;
class ISave;
class ILoad;

// Flags of an exclusion list.
#define NT_INCLUDE 1            // the list names the nodes lit; else the nodes not lit
#define NT_AFFECT_ILLUM 2       // the list applies to illumination
#define NT_AFFECT_SHADOWCAST 4  // the list applies to shadow casting

// The handles of merged nodes: a merge gives them new ones.
class IMergeManager {
 public:
  virtual ~IMergeManager() = default;
  // The handle a merged node was given for its handle in the merged file; 0 when it was not merged.
  virtual ULONG GetNewHandle(ULONG oldHandle) = 0;
};

// A node that is deleted leaves every list it is in.
class ExclList {
 public:
  ExclList();
  ExclList(const ExclList& other);
  ExclList& operator=(const ExclList& other);
  ~ExclList();

  int Count() const { return nodes_.Count(); }
  INode* operator[](int i) const { return i >= 0 && i < Count() ? nodes_[i] : nullptr; }
  // Index of the node in the list, -1 when it is not there.
  int FindNode(const INode* node) const;
  // Adds the node unless it is there already; its index.
  int AddNode(INode* node);
  void SetSize(int size);
  void SetFlag(ULONG flag, BOOL on = TRUE) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
  BOOL TestFlag(ULONG flag) const { return (flags_ & flag) ? TRUE : FALSE; }
  // Whether a light with this list lights the node.
  bool Lights(const INode* node) const;

  // Flags, count, then the nodes' handles. A load checks the count against the chunk; handles of nodes that no
  // longer exist are dropped.
  IOResult Save(ISave* save) const;
  IOResult Load(ILoad* load);
  // After a merge: the nodes saved with their handles in the merged file are looked up by their new handles.
  void OnMerge(IMergeManager* manager);
  Tab<INode*>& Nodes() { return nodes_; }

 private:
  ULONG flags_ = NT_AFFECT_ILLUM | NT_AFFECT_SHADOWCAST;
  Tab<INode*> nodes_;
  std::vector<ULONG> mergedHandles_;  // handles read from a file, for OnMerge
  // Every live list, linked, so that a deleted node can be taken out of them.
  ExclList* previous_ = nullptr;
  ExclList* next_ = nullptr;
  friend void forgetInExclusionLists(INode* node);
};

// Node names as older scenes saved a light's exclusion list; read only, never saved again.
class NameTab {
 public:
  int Count() const { return int(names_.size()); }
  const char* operator[](int i) const { return i >= 0 && i < Count() ? names_[size_t(i)].c_str() : nullptr; }
  ULONG Flags() const { return flags_; }
  // Flags, count, then each name's length and bytes. The load checks every count and length against the chunk.
  IOResult Load(ILoad* load);

 private:
  ULONG flags_ = 0;
  std::vector<std::string> names_;
};
