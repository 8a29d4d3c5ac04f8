/*
 * Collects rows under a header and prints them in columns padded to each column's widest cell.
 */
#include "tools/kelohost/text_table.h"

#include <algorithm>

TextTable::TextTable(std::vector<std::string> header) { rows.push_back(std::move(header)); }

void TextTable::addRow(std::vector<std::string> row) {
  // Short rows get empty cells and long ones are cut, so every row has the header's column count.
  row.resize(rows.front().size());
  rows.push_back(std::move(row));
}

void TextTable::print(std::ostream& out, const std::string& indent) const {
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  for (const auto& row : rows) {
    std::string line = indent;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
    }
    out << line << '\n';
  }
}
