// The references of a class whose parameter block is its one reference and its one sub-animatable, whatever index
// the host names.
#pragma once

#include <hostsdk.h>

template <class Base>
class OneBlockReferences : public Base {
 public:
  using Base::Base;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pblock; }
  void SetReference(int, RefTargetHandle target) override { pblock = static_cast<IParamBlock2*>(target); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock && pblock->ID() == id ? pblock : nullptr; }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int) override { return pblock; }

 protected:
  IParamBlock2* pblock = nullptr;
};
