// Function publishing: the values scripts pass to and get from an object's published functions, and the mix-in
// interface that dispatches them.
#pragma once

#include <vector>

#include "host/interfaces.h"
#include "host/host_types.h"
#include "host/paramblock_desc.h"
#include "host/tab.h"

class INode;

typedef short FunctionID;
typedef int FPStatus;
#define FPS_OK 1
#define FPS_FAIL 0
#define FPS_NO_SUCH_FUNCTION -1

// One value: its type and, by type, an integer or a node table (not owned) or the scripting value it stands for.
class FPValue {
 public:
  ParamType2 type = TYPE_VALUE;
  int i = 0;
  Tab<INode*>* n_tab = nullptr;

  // Loads one value of the given type from the argument after it.
  void Loadva(int valueType, ...);  // int: an enum before the variable part would be promoted
};

class FPParams {
 public:
  std::vector<FPValue> params;
};

// An interface published by the object itself: scripts call its functions by id through Invoke.
class FPMixinInterface : public FPInterface {
 public:
  virtual FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) = 0;
};
