// The root of every host object: identity, sub-animatables and interface queries.
#pragma once

#include "host/class_id.h"
#include "host/heap.h"
#include "host/host_types.h"
#include "host/mstr.h"

class AssetEnumCallback;
class BaseInterface;
class IParamBlock2;

class Animatable : public MaxHeapOperators {
 public:
  Animatable() = default;
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;
  virtual ~Animatable() = default;

  virtual void GetClassName(MSTR& name) { name = ""; }
  virtual Class_ID ClassID() { return Class_ID(0, 0); }
  virtual SClass_ID SuperClassID() { return 0; }
  // Destroys the object; the host calls this where it would otherwise call delete.
  virtual void DeleteThis() { delete this; }

  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int) { return nullptr; }
  virtual MSTR SubAnimName(int) { return MSTR(); }
  // The reference index that holds sub-animatable `subNum`, -1 when none does.
  virtual int SubNumToRefNum(int) { return -1; }

  virtual int NumParamBlocks() { return 0; }
  virtual IParamBlock2* GetParamBlock(int) { return nullptr; }
  virtual IParamBlock2* GetParamBlockByID(BlockID) { return nullptr; }

  // Hands the files the object uses to the enumerator; flags as the host's enumeration gives them.
  virtual void EnumAuxFiles(AssetEnumCallback& /*nameEnum*/, DWORD /*flags*/) {}

  // The host marks the start and the end of a use of the object; an object that keeps track of it answers 1.
  virtual int BeginUse() { return 0; }
  virtual int EndUse() { return 0; }

  // The host's older query by a 32-bit id: answers a part of the object, or null.
  virtual void* GetInterface(ULONG id);
  virtual BaseInterface* GetInterface(Interface_ID id);
};
