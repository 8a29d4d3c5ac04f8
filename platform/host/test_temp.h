// Files of the host's tests: in the build's test folder (KELO_TEST_TMP), or the system's temporary folder.
#pragma once

#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string HostTestPath(const std::string& name) {
  const char* root = std::getenv("KELO_TEST_TMP");
  std::filesystem::path folder = root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
  // One folder per process: ctest runs tests of one program side by side.
  folder /= std::string("host") + "-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}
