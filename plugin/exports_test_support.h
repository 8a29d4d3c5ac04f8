// For the tests of a plug-in's exports: the symbols a built shared library defines in its dynamic symbol table.
#pragma once

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace exportsTest {

// Copies a T out of the file bytes at offset, refusing any read that runs past the end. The check
// subtracts instead of adding, so offset plus size cannot overflow.
template <typename T>
inline bool readAt(const std::vector<char>& file, size_t offset, T& value) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return true;
}

// The names of the symbols a shared library defines in its dynamic symbol table.
inline std::vector<std::string> definedDynamicSymbols(const std::string& path) {
  // An unreadable path gives no bytes, which the header check below rejects.
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  // Only 64-bit ELF files are parsed; anything else yields no names.
  if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i)
    if (!readAt(file, header.e_shoff + i * header.e_shentsize, sections[i])) return {};
  std::vector<std::string> names;
  for (const Elf64_Shdr& section : sections) {
    // Only dynamic symbol tables whose linked string table index exists are read.
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    for (size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      // Undefined symbols, which the library imports, and entries without a name are skipped.
      if (!readAt(file, at, symbol) || symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      if (strings.sh_offset + symbol.st_name >= file.size()) continue;
      const char* name = file.data() + strings.sh_offset + symbol.st_name;
      // strnlen bounds the name at the file's end, in case the string table lacks a final
      // terminator.
      names.emplace_back(name, strnlen(name, file.size() - (strings.sh_offset + symbol.st_name)));
    }
  }
  // Sorted, so the result does not depend on symbol table order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace exportsTest
