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
