// Function-published interfaces: the descriptor of an interface and the registry it is loaded into.
#pragma once

#include "host/class_id.h"
#include "host/declaration_args.h"
#include "host/mstr.h"

#include <vector>

class ClassDesc;
class FPInterfaceDesc;

class BaseInterface {
 public:
  virtual ~BaseInterface() = default;
  virtual Interface_ID GetID() { return Interface_ID(0, 0); }
  virtual BaseInterface* GetInterface(Interface_ID id) { return id == GetID() ? this : nullptr; }
};

class FPInterface : public BaseInterface {
 public:
  virtual FPInterfaceDesc* GetDesc() = 0;
};

class FPInterfaceDesc : public FPInterface {
 public:
  FPInterfaceDesc() = default;
  FPInterfaceDesc(const FPInterfaceDesc&) = delete;
  FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;
  // Leaves the interface registry.
  ~FPInterfaceDesc() override;

  // Describes the interface and registers it with the host under `owner`. After the flags come the
  // published functions; this host publishes none, so the list must be the end tag alone
  // (p_end, 0xC0000400). A declaration that says anything else is refused: not registered, and
  // IsLoaded() stays false.
  template <typename... Args>
  void LoadDescriptor(Interface_ID id, const MCHAR* name, int descriptionId, ClassDesc* owner, USHORT flags,
                      Args... functions) {
    LoadDescriptorArgs(id, name, descriptionId, owner, flags, {ToDeclarationArg(functions)...});
  }

  Interface_ID GetID() override { return id; }
  FPInterfaceDesc* GetDesc() override { return this; }
  virtual HINSTANCE HInstance() { return nullptr; }

  bool IsLoaded() const { return loaded; }
  const MSTR& InterfaceName() const { return internalName; }
  ClassDesc* Owner() const { return owner; }
  USHORT Flags() const { return flags; }

 private:
  void LoadDescriptorArgs(Interface_ID id, const MCHAR* name, int descriptionId, ClassDesc* owner, USHORT flags,
                          const std::vector<DeclarationArg>& functions);

  Interface_ID id;
  MSTR internalName;
  int descriptionId = 0;
  ClassDesc* owner = nullptr;
  USHORT flags = 0;
  bool loaded = false;
};

// An interface published by a class (through its class descriptor) rather than by an object.
class FPStaticInterface : public FPInterfaceDesc {};

// The registered interfaces: the one of `owner` with the given id, or null (owner null: any owner).
FPInterfaceDesc* FindRegisteredInterface(Interface_ID id, const ClassDesc* owner);
std::vector<FPInterfaceDesc*> RegisteredInterfaces();
