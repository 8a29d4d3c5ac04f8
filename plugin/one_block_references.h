// The references of a class whose parameter block is its one reference and its first sub-animatable.
#pragma once

#include <hostsdk.h>

template <class Base>
class OneBlockReferences : public Base {
 public:
  using Base::Base;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    // A host replace of another index must not put something else in the block's place.
    if (i == 0) pblock = static_cast<IParamBlock2*>(target);
  }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock && pblock->ID() == id ? pblock : nullptr; }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock : nullptr; }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }

 protected:
  IParamBlock2* pblock = nullptr;
};
