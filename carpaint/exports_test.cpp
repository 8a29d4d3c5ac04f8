#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "carpaint/class_descs.h"

namespace {

TEST(Exports, AnswerTheLibrarysClasses) {
  EXPECT_STREQ(LibDescription(), "KeloCarPaintMtl plugin");
  EXPECT_EQ(LibNumberClasses(), 2);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(LibClassDesc(0), &carPaintClassDesc);
    EXPECT_EQ(LibClassDesc(1), &flakesClassDesc);
  }
  for (int outside : {2, -1, 1000, -1000}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;
}

template <typename T>
bool readAt(const std::vector<char>& file, size_t offset, T& value) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return true;
}

// The names of the symbols a shared library defines in its dynamic symbol table.
std::vector<std::string> definedDynamicSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i)
    if (!readAt(file, header.e_shoff + i * header.e_shentsize, sections[i])) return {};
  std::vector<std::string> names;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    for (size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      if (!readAt(file, at, symbol) || symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      if (strings.sh_offset + symbol.st_name >= file.size()) continue;
      const char* name = file.data() + strings.sh_offset + symbol.st_name;
      names.emplace_back(name, strnlen(name, file.size() - (strings.sh_offset + symbol.st_name)));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Everything but the host's entry points stays inside the library.
TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  EXPECT_EQ(definedDynamicSymbols(KELOCARPAINT_PATH), expected);
}

}  // namespace
