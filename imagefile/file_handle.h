// Holder of one C-runtime file that a reader keeps on its stack; the file is closed on every exit.
#pragma once

#include <cstdio>
#include <utility>

class FileHandle {
 public:
  explicit FileHandle(std::FILE* file = nullptr) : file(file) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }

  // Closing twice is harmless.
  void close() {
    if (std::FILE* open = std::exchange(file, nullptr))
      std::fclose(open);
  }
  // Holds another file, closing the one held before.
  void reset(std::FILE* newFile) {
    close();
    file = newFile;
  }
  std::FILE* get() const { return file; }
  explicit operator bool() const { return file != nullptr; }

 private:
  std::FILE* file;
};
