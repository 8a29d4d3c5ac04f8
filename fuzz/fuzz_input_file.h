// The image readers take a path: fuzz targets hand them each input through a file of their own process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

// Writes the input to this process's scratch file and returns its path; `extension` selects the
// reader by name where the target goes through LoadImageFile.
inline const char* inputFile(const uint8_t* data, std::size_t size, const char* extension) {
  static std::string path;
  static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removedAtExit;
  if (!path.empty())
    std::remove(path.c_str());
  const char* folder = std::getenv("TMPDIR");
  path = std::string(folder ? folder : "/tmp") + "/kelo-fuzz-" + std::to_string(::getpid()) + extension;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    std::abort();
  if (size && std::fwrite(data, 1, size, file) != size)
    std::abort();
  std::fclose(file);
  return path.c_str();
}

}  // namespace fuzzing
