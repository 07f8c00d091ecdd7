/*
 * Measures every column over all rows before printing any, since padding needs the widest cell.
 * Rows may differ in length, and widths count bytes, not characters.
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
    for (const auto& row : rows_) {
        std::string line = indent;
        for (size_t c = 0; c < row.size(); ++c) {
            std::string pad(widths[c] - row[c].size(), ' ');
            bool to_right = std::find(right.begin(), right.end(), c) != right.end();
            line += to_right ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
            if (c + 1 < row.size()) line += "  ";
        }
        // Trailing spaces are cut; a line of nothing but spaces becomes empty, because npos + 1
        // wraps to 0.
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return out;
}
