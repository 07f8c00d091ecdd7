/*
 * Merges the signals' samples into rows by time, holding one row in memory. Each signal has a
 * column with its clock, for comparing instants, and its reader, for the next sample. The earliest
 * waiting sample sets a row's time, and the readers standing at that same instant give their value
 * and advance.
 */
#include "edftool/csv_export.h"

#include <charconv>
#include <numeric>
#include <string>

#include "edftool/output.h"
#include "edftool/recording.h"
#include "edftool/sample_clock.h"
#include "edftool/text_output.h"

namespace {

struct column {
    sample_clock clock;
    sample_reader reader;
    int decimals;
};

// Fraction digits of the time column: as many as the finest sample grid needs, at most
// nanoseconds.
int time_decimals(const std::vector<column>& columns)
{
    // The greatest common divisor of the sample intervals and start offsets. At 250 Hz from zero
    // it is 4000000 ns; six trailing zeros come off the nine digits and leave 3.
    int64_t grid = 0;  // nanoseconds that every instant is a multiple of
    for (const column& c : columns) {
        wide_int record_ns = wide_int{c.clock.record_ticks} * 100;
        // An interval that is no whole number of nanoseconds, such as a third of a second, has no
        // exact grid, so all nine digits are used.
        if (record_ns % c.clock.per_record != 0) return 9;
        grid = std::gcd(grid, static_cast<int64_t>(record_ns / c.clock.per_record));
        grid = std::gcd(grid, c.clock.start_ticks * 100);
    }
    int decimals = 9;
    for (; decimals > 0 && grid != 0 && grid % 10 == 0; --decimals) grid /= 10;
    return decimals;
}

// Appends `value` with `decimals` fraction digits; no "-0.000".
char* put_value(char* at, char* end, double value, int decimals)
{
    auto result = std::to_chars(at, end, value, std::chars_format::fixed, decimals);
    // A number that does not fit leaves the position where it was, and the cell stays empty.
    if (result.ec != std::errc()) return at;
    if (*at == '-' && std::string(at + 1, result.ptr).find_first_not_of("0.") == std::string::npos) {
        std::copy(at + 1, result.ptr, at);
        return result.ptr - 1;
    }
    return result.ptr;
}

std::string header_line(const recording& file, const std::vector<int>& signals)
{
    std::string line = "time (s)";
    for (int n : signals) {
        std::string unit = file.unit(n);
        line += "," + csv_field(unit.empty() ? file.label(n) : file.label(n) + " (" + unit + ")");
    }
    return line + "\n";
}

}  // namespace

void write_csv(recording& file, const std::vector<int>& signals, const tick_window& window, output_file& out,
               const std::function<void(int64_t, int64_t)>& progress)
{
    std::vector<column> columns;
    int64_t total = 0;
    for (int n : signals) {
        sample_range range = samples_in(file, n, window);
        total += range.end - range.first;
        columns.push_back({file.clock(n), sample_reader(file, n, range.first, range.end),
                           decimals_for_step(file.step(n))});
    }
    int decimals = time_decimals(columns);
    std::string header = header_line(file, signals);
    out.write(header);

    // A row: the time, then per signal at most a sign, 16 integer digits, a point and 15
    // fraction digits (physical values beyond 1e16 get no row room and print as empty).
    std::vector<char> row(48 + columns.size() * 40);
    char* row_end = row.data() + row.size();
    int64_t done = 0;
    // Signals of 200 and 500 Hz starting together give rows at 0, 2, 4, 5, 6, 8 and 10 ms, with
    // both cells filled at 0 and 10. Each pass consumes at least the earliest sample, so the loop
    // ends.
    for (;;) {
        const column* earliest = nullptr;
        for (const column& c : columns)
            if (!c.reader.done() &&
                (!earliest || compare_instants(c.clock, c.reader.index(), earliest->clock, earliest->reader.index()) < 0))
                earliest = &c;
        if (!earliest) break;
        // Clock and index are copied because the loop below advances the earliest reader itself.
        // Compared with its moved index, later columns at the same instant would lose their cells.
        sample_clock when = earliest->clock;
        int64_t when_index = earliest->reader.index();

        char* at = row.data();
        format_nanoseconds(when.nanoseconds(when_index), decimals, at);
        at += std::char_traits<char>::length(at);
        for (column& c : columns) {
            *at++ = ',';
            // The comma is already written, so a signal without a sample here keeps its place as
            // an empty cell and its reader waits.
            if (c.reader.done() || compare_instants(c.clock, c.reader.index(), when, when_index) != 0) continue;
            at = put_value(at, row_end - 1, c.reader.value(), c.decimals);
            c.reader.advance();
            ++done;
        }
        *at++ = '\n';
        out.write(row.data(), static_cast<size_t>(at - row.data()));
        progress(done, total);
    }
}
