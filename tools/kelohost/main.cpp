// kelohost: the headless host. It loads the built plug-in libraries the way the host application does.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/kelohost/list_command.h"
#include "tools/kelohost/render_command.h"

namespace {

// The build's plug-in folder: plugins/ beside the bin/ folder that holds this program.
std::string pluginsFolder() {
  std::error_code failure;
  // Reading /proc/self/exe with an error_code does not throw; if it fails, the relative "plugins"
  // is resolved against the working directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return "plugins";
  // Two levels up from the program file: build/bin/kelohost gives build/plugins.
  return (program.parent_path().parent_path() / "plugins").string();
}

// Listing takes no arguments; any that are given are ignored.
int runList(int, char**) { return listPlugins(pluginsFolder(), std::cout, std::cerr); }

int runRender(int argc, char** argv) {
  RenderCommandOptions options;
  std::string error;
  // Bad options print the usage to err and give status 2, the same status as an unknown command.
  if (!parseRenderOptions(std::vector<std::string>(argv, argv + argc), options, error)) {
    std::cerr << "kelohost render: " << error << "\n\n";
    printRenderUsage(std::cerr);
    return 2;
  }
  if (options.help) {
    printRenderUsage(std::cout);
    return 0;
  }
  // Progress is written to std::cerr, which keeps the summary lines on std::cout.
  return runRenderCommand(options, pluginsFolder(), std::cout, std::cerr, &std::cerr);
}

struct Command {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);  // the arguments after the command's name
};

// The table's order is the order in the usage text.
const Command kCommands[] = {
    {"list", "load every plug-in library of the build and list the libraries and their classes (the default)",
     runList},
    {"render", "render the built-in scene (or a saved one) through the plug-ins into out/demo.exr and out/demo.png; "
               "kelohost render --help tells the options",
     runRender},
};

void printUsage(std::ostream& out) {
  out << "Usage: kelohost [command]\n\nCommands:\n";
  for (const Command& command : kCommands) out << "  " << command.name << "  " << command.summary << '\n';
  out << "\nOptions:\n  --help  show this text\n";
}

}  // namespace

int main(int argc, char** argv) {
  // No command runs the listing, as "list" would.
  if (argc < 2) return runList(0, nullptr);
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") {
    printUsage(std::cout);
    return 0;
  }
  for (const Command& command : kCommands) {
    // argv + 2 skips the program's name and the command's name.
    if (name == command.name) return command.run(argc - 2, argv + 2);
  }
  std::cerr << "kelohost: unknown command \"" << name << "\"\n\n";
  printUsage(std::cerr);
  return 2;
}
