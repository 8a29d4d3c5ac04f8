// IES profile files the light's tests write: text written byte by byte into the test's folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/test_temp.h"

namespace iesTest {

// A type C profile of one lamp of the given lumens (-1: absolute photometry), the same intensity everywhere; width
// and length in metres give its luminous shape (negative width alone: a disc of that diameter).
inline std::string uniformProfile(float lumens, float width = 0.0f, float length = 0.0f) {
  return "IESNA:LM-63-2002\nTILT=NONE\n1 " + std::to_string(lumens) + " 1 2 1 1 2 " + std::to_string(width) + " " +
         std::to_string(length) + " 0\n1 1 0\n0 180\n0\n100 100\n";
}

// A downlight: 1000 cd within 20 degrees of its axis, nothing beyond 30 degrees.
inline std::string beamProfile() {
  return "IESNA:LM-63-2002\nTILT=NONE\n1 -1 1 5 1 1 2 0 0 0\n1 1 0\n0 20 30 90 180\n0\n1000 1000 0 0 0\n";
}

// Writes the text as folder/name under the test's folder and answers the path.
inline std::string writeFile(const std::string& folder, const std::string& name, const std::string& text) {
  const std::filesystem::path dir = HostTestPath(folder);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path) << text;
  return path;
}

}  // namespace iesTest
