// A plain-text table: columns as wide as their widest cell, two spaces between them.
#pragma once

#include <string>
#include <utility>
#include <vector>

class text_table {
public:
    void add_row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    // Columns whose index is in `right` are aligned to the right (numbers).
    std::string render(const std::vector<size_t>& right, const std::string& indent) const;

private:
    std::vector<std::vector<std::string>> rows_;
};

// One line of such a table, its columns `widths` wide (a last column needs none), with the line
// break: for a table too long to hold, whose widths are known beforehand.
std::string table_line(const std::vector<std::string>& cells, const std::vector<size_t>& widths,
                       const std::vector<size_t>& right, const std::string& indent);
