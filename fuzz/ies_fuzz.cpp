// IES profile reader: arbitrary text through the file path, then lookups in every mode over the profile read.
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "lights/candela_lookup.h"
#include "lights/ies_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::inputFile(data, size, ".ies");
  IESProfile profile;
  loadIESProfile(profile, path);
  const KUtils::Vector directions[] = {{0, 0, -1}, {0, 0, 1}, {0.6f, 0.8f, 0}, {-0.48f, -0.6f, 0.64f}};
  for (const KUtils::Vector& d : directions) {
    getCandela(profile, d, 1);
    getCandela(profile, d, 2);
  }
  int shape = 0;
  getLuminousShape(profile, shape);
  sampleLuminousShape(profile, 0.5f, 0.25f, 1.0f);
  return 0;
}
