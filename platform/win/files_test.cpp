/*
 * Checks the attribute call on a freshly created file, on the test folder itself, on a missing
 * name and on a null path.
 */
#include "win/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/host/test_temp.h"

namespace {

TEST(Files, AttributesTellFilesFoldersAndNothing) {
  const std::string file = HostTestPath("attributes.txt");
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  EXPECT_EQ(GetFileAttributesA(file.c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
  // The test expects HostTestPath with an empty name to be the test folder.
  EXPECT_EQ(GetFileAttributesA(HostTestPath("").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA(HostTestPath("no-such-file").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
