/*
 * Lays out rows of text as columns in two passes: the first finds each column's widest cell, in
 * bytes, and the second has table_line pad the cells to it.
 */
#include "edftool/table.h"

#include <algorithm>

std::string text_table::render(const std::vector<size_t>& right, const std::string& indent) const
{
    std::vector<size_t> widths;
    for (const auto& row : rows_) {
        if (row.size() > widths.size()) widths.resize(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string out;
    for (const auto& row : rows_) out += table_line(row, widths, right, indent);
    return out;
}

std::string table_line(const std::vector<std::string>& cells, const std::vector<size_t>& widths,
                       const std::vector<size_t>& right, const std::string& indent)
{
    std::string line = indent;
    for (size_t c = 0; c < cells.size(); ++c) {
        const size_t width = c < widths.size() ? widths[c] : 0;
        // A cell wider than its column gets no padding; without the max the unsigned subtraction
        // would wrap round to a huge count.
        std::string pad(std::max(width, cells[c].size()) - cells[c].size(), ' ');
        bool to_right = std::find(right.begin(), right.end(), c) != right.end();
        line += to_right ? pad + cells[c] : cells[c] + (c + 1 < cells.size() ? pad : "");
        if (c + 1 < cells.size()) line += "  ";
    }
    // A line of nothing but blanks finds npos, and npos + 1 is 0, so it comes out empty.
    return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
}
