// Scene file access for objects saving and loading themselves: nested chunks with 16-bit ids.
#pragma once

#include "host/host_types.h"

#include <map>
#include <vector>

class INode;

class ISave {
 public:
  virtual ~ISave() = default;
  virtual void BeginChunk(USHORT id) = 0;
  virtual void EndChunk() = 0;
  virtual IOResult Write(const void* buffer, ULONG bytes, ULONG* written) = 0;
  virtual IOResult WriteCString(const char* text) = 0;
};

class ILoad;

// Work an object leaves for after the whole scene has loaded.
class PostLoadCallback {
 public:
  virtual void proc(ILoad* load) = 0;

 protected:
  ~PostLoadCallback() = default;
};

class ILoad {
 public:
  virtual ~ILoad() = default;
  // Runs the callback once after the scene is loaded, in the order registered.
  void RegisterPostLoadCallback(PostLoadCallback* callback) { postLoadCallbacks_.push_back(callback); }
  // The loader's last step: runs the registered callbacks and forgets them.
  void RunPostLoadCallbacks();
  // Nodes by the handles they had when the scene was saved: whoever recreates a saved node records it here, and
  // what saved a node as its handle finds the node again in a post-load callback. Null for a handle not recorded.
  void RecordLoadedNode(ULONG savedHandle, INode* node) { loadedNodes_[savedHandle] = node; }
  INode* LoadedNode(ULONG savedHandle) const {
    const auto found = loadedNodes_.find(savedHandle);
    return found == loadedNodes_.end() ? nullptr : found->second;
  }
  // Opens the next chunk of the current level: IO_OK, IO_END when the level has no more chunks,
  // IO_ERROR when the file is damaged there.
  virtual IOResult OpenChunk() = 0;
  virtual USHORT CurChunkID() = 0;
  virtual ULONG CurChunkLength() = 0;  // bytes of the chunk's content
  virtual IOResult CloseChunk() = 0;
  // Reads exactly `bytes` from the current chunk's content, IO_ERROR when fewer are left.
  virtual IOResult Read(void* buffer, ULONG bytes, ULONG* read) = 0;
  // Reads the rest of the current chunk as a string; the text lives until the next read.
  virtual IOResult ReadCStringChunk(char** text) = 0;

 private:
  std::vector<PostLoadCallback*> postLoadCallbacks_;  // not owned
  std::map<ULONG, INode*> loadedNodes_;                // not owned
};
