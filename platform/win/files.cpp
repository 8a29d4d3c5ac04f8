/*
 * Answers directory or normal attributes from stat(), and invalid attributes for a null path or a
 * failed stat.
 */
#include "win/files.h"

#include <sys/stat.h>

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat attributes;
  if (!path || ::stat(path, &attributes) != 0)
    return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(attributes.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
