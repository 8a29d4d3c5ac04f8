/*
 * Loads every plug-in library of a folder and prints one header line and one table of classes for
 * each library that loaded; the reasons for the skipped ones go to the error stream afterwards.
 * listPlugins drives the loader and printLibrary formats one library through TextTable. For each
 * class, compatibility asks the class's renderer-compatibility interface, if it has one, about a
 * renderer class that creates nothing.
 */
#include "tools/kelohost/list_command.h"

#include <hostsdk.h>
#include <host/library_loader.h>

#include <cstdio>
#include <filesystem>

#include "tools/kelohost/text_table.h"

namespace {

// The renderer the libraries are asked about, known to them by its class id alone.
class RendererClass : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  // Creates nothing; an instance is only handed to the compatibility query below.
  void* Create(BOOL) override { return nullptr; }
  const char* ClassName() override { return "Kelo renderer"; }
  SClass_ID SuperClassID() override { return RENDERER_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x73bab286, 0x77f8fd0c); }
  const char* Category() override { return ""; }
};

std::string hex(ULONG value, int digits) {
  char text[24];
  // A width of 0 pads nothing, so hex(0xc00, 0) gives "0xc00", while hex(0x38312c74, 8) gives all
  // eight digits; 24 bytes hold "0x", sixteen digits and the terminator.
  std::snprintf(text, sizeof text, "0x%0*lx", digits, value);
  return text;
}

// A class with no name still fills its column.
std::string text(const char* value) { return value ? value : "(none)"; }

// Whether the class publishes the renderer-compatibility interface, and what it answers for the renderer.
std::string compatibility(ClassDesc& desc) {
  IMtlRender_Compatibility_MtlBase* published = Get_IMtlRender_Compability_MtlBase(desc);
  // A class without the interface is listed rather than skipped.
  if (!published) return "not published";
  RendererClass renderer;
  return published->IsCompatibleWithRenderer(renderer) ? "published, compatible" : "published, not compatible";
}

void printLibrary(const PluginLibrary& library, std::ostream& out) {
  // Only the file name is printed, not the folder, and the noun follows the count: "1 class", "2
  // classes".
  out << std::filesystem::path(library.path).filename().string() << ": \"" << library.description
      << "\", version " << hex(library.version, 8) << ", " << library.classes.size()
      << (library.classes.size() == 1 ? " class" : " classes") << '\n';
  TextTable table({"class name", "Class_ID", "super class", "internal name", "renderer compatibility"});
  for (ClassDesc* desc : library.classes) {
    const Class_ID id = desc->ClassID();
    // The Class_ID's two parts are printed zero-padded to eight digits; the super class id is
    // printed unpadded.
    table.addRow({text(desc->ClassName()), "(" + hex(id.PartA(), 8) + ", " + hex(id.PartB(), 8) + ")",
                  hex(desc->SuperClassID(), 0), text(desc->InternalName()), compatibility(*desc)});
  }
  table.print(out, "  ");
}

}  // namespace

int listPlugins(const std::string& folder, std::ostream& out, std::ostream& err) {
  if (!std::filesystem::is_directory(folder)) {
    err << "kelohost: no plug-in folder " << folder << '\n';
    return 1;
  }
  LibraryLoader loader;
  const std::vector<std::string> skipped = loader.LoadFolder(folder);
  // The counts come before the details, and the skip reasons are printed to err only after every
  // library's table.
  out << "Plug-in libraries in " << folder << ": " << loader.Libraries().size() << " loaded, " << skipped.size()
      << " skipped\n";
  for (const auto& library : loader.Libraries()) {
    out << '\n';
    printLibrary(*library, out);
  }
  for (const std::string& message : skipped) err << "kelohost: skipped " << message << '\n';
  // Skipped libraries do not change the status; only a missing folder gives 1.
  return 0;
}
