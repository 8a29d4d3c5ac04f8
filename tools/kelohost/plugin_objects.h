// Objects of the loaded plug-in libraries' classes for the built-in scene, and their parameters set by scripting
// name, as a script would.
#pragma once

#include <host/library_loader.h>
#include <host/paramblock.h>

#include <cstring>
#include <string>

// A new object of the named class and super class from the loaded libraries; null, with a message, when none offers
// it.
template <typename T>
T* createPluginObject(const LibraryLoader& loader, SClass_ID superClass, const char* className, std::string& error) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (desc->SuperClassID() == superClass && desc->ClassName() && std::strcmp(desc->ClassName(), className) == 0) {
        auto* created = static_cast<Animatable*>(desc->Create(FALSE));
        if (auto* object = dynamic_cast<T*>(created))
          return object;
        if (created)
          created->DeleteThis();
        break;
      }
  error = std::string("no plug-in library offers the class ") + className;
  return nullptr;
}

// Sets a parameter of an object's first block by its scripting name.
template <typename T>
void setPluginParam(Animatable& object, const char* name, T value) {
  IParamBlock2* block = object.GetParamBlock(0);
  ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
  for (int i = 0; desc && i < desc->Count(); ++i)
    if (desc->GetParamDefByIndex(i).internalName == name)
      block->SetValue(desc->IndextoID(i), 0, value);
}
