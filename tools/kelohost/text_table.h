// Plain-text tables for the terminal: columns as wide as their widest cell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> header);
  void addRow(std::vector<std::string> row);
  // Every row on its own line, after the given indent, with two spaces between columns.
  void print(std::ostream& out, const std::string& indent) const;

 private:
  std::vector<std::vector<std::string>> rows;  // the header first
};
