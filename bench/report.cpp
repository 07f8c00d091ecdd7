/*
 * Turns pairs of measured values into rows, judges them against their targets and puts them out as
 * a table or as JSON. A row stores the two values and the rule to judge them by, while ratio() and
 * met() work out the verdict on each call, so a caller may still change the unit, limit, note or
 * failed flag after make_row. NaN from ratio() stands for no ratio, and the outputs show it as a
 * dash or null.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

namespace {

const char* kind_name(ratio_kind kind)
{
    switch (kind) {
    case ratio_kind::speed: return "speed";
    case ratio_kind::time: return "time";
    case ratio_kind::memory: return "memory";
    }
    return "";
}

// A library_limit above 0 takes the place of the ratio target, here as in met() and write_json:
// "<= 5.00 s" for a limit, ">= 1.50x speed" for a ratio.
std::string target_text(const result_row& row)
{
    if (!row.has_target) return "reported";
    char text[48];
    if (row.library_limit > 0) {
        std::snprintf(text, sizeof text, "<= %.2f %s", row.library_limit, row.unit.c_str());
        return text;
    }
    std::snprintf(text, sizeof text, "%s %.2fx %s", row.kind == ratio_kind::speed ? ">=" : "<=", row.target,
                  kind_name(row.kind));
    return text;
}

std::string value_text(double value, const std::string& unit)
{
    char text[48];
    if (unit == "x") return "-";  // a row of ratios alone
    if (unit == "s" || unit == "us") {
        std::snprintf(text, sizeof text, "%.3f %s", value, unit.c_str());
    } else {
        std::snprintf(text, sizeof text, "%.0f %s", value, unit.c_str());
    }
    return text;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // Where char is signed, bytes from 0x80 up are negative and would be dropped here without
        // the cast; with it UTF-8 text passes unchanged.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out;
}

std::string json_number(double value)
{
    // JSON has no NaN or infinity, and ratio() can give NaN.
    if (!std::isfinite(value)) return "null";
    char text[48];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

result_row make_row(const std::string& measure, const std::string& library_name, const std::string& baseline_name,
                    double library, double baseline, ratio_kind kind, double target)
{
    result_row r;
    r.measure = measure;
    r.library_name = library_name;
    r.baseline_name = baseline_name;
    r.unit = kind == ratio_kind::memory ? "KiB" : "s";
    r.library = library;
    r.baseline = baseline;
    r.kind = kind;
    r.has_target = target > 0;
    r.target = target;
    // A negative value is how the timing code reports a run that failed. The row is kept, but it
    // yields no ratio.
    r.failed = library < 0 || baseline < 0;
    return r;
}

// Decimal units, changing at 100 MB rather than at 1 GB: 99000000 gives "99.0 MB" and 507518208
// gives "0.5 GB".
std::string size_text(int64_t bytes)
{
    char text[32];
    if (bytes >= 100000000) {
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    }
    return text;
}

// A library time of 2 s against a baseline of 3 s is 1.50 as speed and 0.67 as time. A side at 0
// has no ratio, which also keeps the division from meeting a zero.
double result_row::ratio() const
{
    if (failed || library <= 0 || baseline <= 0) return std::nan("");
    return kind == ratio_kind::speed ? baseline / library : library / baseline;
}

// A row without a target counts as met, even a failed one. A limit looks at the library's value
// alone, so a baseline of 0, which leaves no ratio, does not stop it from being met.
bool result_row::met() const
{
    const double r = ratio();
    if (!has_target) return true;
    if (library_limit > 0) return !failed && library <= library_limit;
    if (std::isnan(r)) return false;
    return kind == ratio_kind::speed ? r >= target : r <= target;
}

void print_table(const std::vector<result_row>& rows, const run_facts& facts)
{
    std::printf("\ntqedf benchmarks%s: medians of %d repetitions or more, page cache %s\n", facts.smoke ? " (smoke)" : "",
                facts.repetitions, facts.page_cache.c_str());
    int width = 44;
    // The first column grows with the longest measure so that the columns after it stay aligned.
    for (const result_row& row : rows) width = std::max(width, static_cast<int>(row.measure.size()));
    std::printf("%-*s %-13s %-13s %-8s %-20s %s\n", width, "measure", "library", "baseline", "ratio", "target", "met");
    for (const result_row& row : rows) {
        const double r = row.ratio();
        char ratio[24];
        if (std::isnan(r)) {
            std::snprintf(ratio, sizeof ratio, "-");
        } else {
            std::snprintf(ratio, sizeof ratio, "%.2fx", r);
        }
        // The temporary strings live until printf returns, so their c_str() pointers hold for the
        // call.
        std::printf("%-*s %-13s %-13s %-8s %-20s %s\n", width, row.measure.c_str(),
                    row.failed ? "failed" : value_text(row.library, row.unit).c_str(),
                    value_text(row.baseline, row.unit).c_str(), ratio, target_text(row).c_str(),
                    !row.has_target ? "-" : row.met() ? "yes" : "NO");
    }
    std::printf("\n");
    for (const result_row& row : rows) {
        std::printf("  %s: library = %s; baseline = %s", row.measure.c_str(), row.library_name.c_str(),
                    row.baseline_name.c_str());
        if (!row.note.empty()) std::printf("; %s", row.note.c_str());
        std::printf("\n");
    }
}

bool write_json(const std::string& path, const std::vector<result_row>& rows, const run_facts& facts)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "{\n  \"repetitions\": %d,\n  \"statistic\": \"median\",\n  \"page_cache\": \"%s\",\n",
                 facts.repetitions, escaped(facts.page_cache).c_str());
    std::fprintf(out, "  \"smoke\": %s,\n  \"measures\": [\n", facts.smoke ? "true" : "false");
    for (size_t i = 0; i < rows.size(); ++i) {
        const result_row& row = rows[i];
        // "target" carries whichever bound applies and "target_on" tells which one. A failed row
        // gets null for the library and the ratio, and "met" is false if it has a target. The last
        // row takes no comma, as JSON requires.
        std::fprintf(out,
                     "    {\"measure\": \"%s\", \"library\": %s, \"baseline\": %s, \"unit\": \"%s\", "
                     "\"ratio\": %s, \"ratio_kind\": \"%s\", \"target\": %s, \"target_on\": \"%s\", \"met\": %s,\n"
                     "     \"library_measures\": \"%s\", \"baseline_measures\": \"%s\", \"note\": \"%s\"}%s\n",
                     escaped(row.measure).c_str(), row.failed ? "null" : json_number(row.library).c_str(),
                     json_number(row.baseline).c_str(), row.unit.c_str(), json_number(row.ratio()).c_str(),
                     kind_name(row.kind), row.has_target ? json_number(row.library_limit > 0 ? row.library_limit : row.target).c_str() : "null",
                     row.library_limit > 0 ? "library" : "ratio",
                     !row.has_target ? "null" : row.met() ? "true" : "false", escaped(row.library_name).c_str(),
                     escaped(row.baseline_name).c_str(), escaped(row.note).c_str(), i + 1 < rows.size() ? "," : "");
    }
    std::fprintf(out, "  ]\n}\n");
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(out) == 0;
}

}  // namespace bench
