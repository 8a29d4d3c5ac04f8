// For render tests of other libraries: the car paint material from its own library, loaded as the host loads it,
// set up as a plain diffuse paint (no reflection, flakes or coat over the base colour).
#pragma once

#include <hostsdk.h>
#include <host/library_loader.h>

#include <cstring>

#include "carpaint/param_ids.h"

// Null when the loaded libraries hold no car paint.
inline Mtl* newPlainLibraryCarPaint(const LibraryLoader& loader) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (std::strcmp(desc->ClassName(), "KeloCarPaintMtl") == 0) {
        Mtl* paint = dynamic_cast<Mtl*>(static_cast<Animatable*>(desc->Create(FALSE)));
        if (!paint) return nullptr;
        IParamBlock2* block = paint->GetParamBlock(0);
        block->SetValue(pb_base_reflection, 0, 0.0f);
        block->SetValue(pb_flake_density, 0, 0.0f);
        block->SetValue(pb_coat_strength, 0, 0.0f);
        block->SetValue(pb_flake_map_size, 0, 32);
        return paint;
      }
  return nullptr;
}
