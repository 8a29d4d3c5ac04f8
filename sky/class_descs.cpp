#include "sky/class_descs.h"

#include <new>

#include "plugin/module.h"
#include "sky/kelo_sky.h"
#include "sky/kelo_sun.h"
#include "sky/resource.h"
#include "sky/sun_create_mode.h"

// An object made for loading a scene is built like a new one; null when the host heap has no room for it.
void* KeloSunClassDesc::Create(BOOL) { return new (std::nothrow) KeloSun(); }

HINSTANCE KeloSunClassDesc::HInstance() { return hInstance; }

BaseInterface* KeloSunClassDesc::GetInterface(Interface_ID id) {
  if (id == NATURAL_LIGHT_CLASS_INTERFACE_ID)
    return &naturalLight;
  return ClassDesc::GetInterface(id);
}

int KeloSunClassDesc::BeginCreate(Interface* ip) { return keloSunCreateMode.begin(ip); }

int KeloSunClassDesc::EndCreate(Interface* ip) {
  keloSunCreateMode.end(ip);
  return TRUE;
}

KeloSkyClassDesc::KeloSkyClassDesc() : RendererClassDesc(IDB_SKY_ICONS) {}

void* KeloSkyClassDesc::Create(BOOL) { return new (std::nothrow) KeloSky(); }
