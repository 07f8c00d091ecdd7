/*
 * Makes recordings by three routes: running the tool's record command, writing record by record
 * through an engine handle that is opened, filled in rising order and closed, or assembling the
 * bytes in memory for a single write. A failed ASSERT only returns from the helper, so the calling
 * test runs on unless it checks for a fatal failure itself. The last two functions edit a header
 * held in a string, where the signal count decides the place of a signal's field.
 */
#include "tools/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/close_handle.h"
#include "support/edf_builder.h"
#include "support/engine_recording.h"
#include "tools/tool_process.h"

void record_demo(const std::string& path, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{"record", path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    process_result made = run_edftool(words);
    ASSERT_EQ(made.status, 0) << made.err;
}

void write_two_rate_file(const std::string& path)
{
    const edf_test::engine_recording recording{
        1, {{"Fast", 4, -32768, 32767, -32768.0, 32767.0, "uV"}, {"Slow", 3, -32768, 32767, -32768.0, 32767.0, "uV"}}, 100000,
        false};
    const int handle = recording.open(path);
    ASSERT_GE(handle, 0);
    // Fast gives 0, 1, 2, ... and Slow 10, 11, 12, ...
    const auto value = [](int signal, int64_t k) { return static_cast<int32_t>(signal == 0 ? k : 10 + k); };
    // The values promised in the header need k to count from the start of the file: record 1 holds
    // 4..7 of Fast and 13..15 of Slow.
    for (int32_t record = 0; record < 2; ++record) ASSERT_EQ(recording.put_record(handle, record, value), 0);
    ASSERT_EQ(edf_close_handle(handle), 0);
}

void write_long_file(const std::string& path, int records)
{
    constexpr int signals = 8, rate = 1000;
    // Eight copies of one signal. 6553.5 physical units over 65535 digital steps make a step of
    // 0.1, so the ramp's -6500..6487 reads as -650.0..648.7.
    const edf_test::engine_recording recording{
        1, std::vector<edf_test::engine_signal>(signals, {"", rate, -32768, 32767, -3276.8, 3276.7, ""}), 0, false};
    const int handle = recording.open(path);
    ASSERT_GE(handle, 0);
    // Every record of every signal the same ramp.
    const auto ramp = [](int, int64_t k) { return static_cast<int32_t>(k % rate * 13 - 6500); };
    for (int record = 0; record < records; ++record) ASSERT_EQ(recording.put_record(handle, record, ramp), 0);
    ASSERT_EQ(edf_close_handle(handle), 0);
}

void write_annotated_file(const std::string& path, int records, int per_record)
{
    edf_test::file_builder file(edf_test::file_kind::edf_plus);
    file.records(records);
    // Kept past the loop because the last record's text sets the size of the annotation signal, so
    // records must be at least 1. Later records repeat the same fractions of a second while N and
    // the seconds only gain digits, which makes the last text the longest.
    std::vector<std::string> tals(static_cast<size_t>(records));
    int64_t n = 0;
    for (int record = 0; record < records; ++record) {
        std::string& bytes = tals[static_cast<size_t>(record)];
        // Onsets count 10000000 to the second: with 4 per record, k = 1 in record 2 gives 9 *
        // 10000000 / 4 = 22500000, or 2.25 s. The product is 64-bit because an int would overflow
        // after 214 s.
        for (int k = 0; k < per_record; ++k, ++n)
            bytes += edf_test::tal(edf_test::onset_text((int64_t{record} * per_record + k) * 10000000 / per_record),
                                   {"Mark " + std::to_string(n)});
        file.annotate(record, bytes);
    }
    // The time-keeping TAL, then the rest, in whole samples.
    file.signal(1) = file.annotation_signal(static_cast<int>(tals.back().size() / 2 + 16));
    const std::vector<uint8_t> made = file.bytes();
    write_file(path, std::string(made.begin(), made.end()));
}

int signal_count_of(const std::string& bytes)
{
    return std::atoi(bytes.substr(edf_field_signal_count.offset, edf_field_signal_count.width).c_str());
}

void put_signal_field(std::string& bytes, edf_signal_field field, int signal, const std::string& text)
{
    // The header holds one field for all signals before the next field, so the offset depends on
    // the signal count, which must still be intact in these bytes.
    auto at = static_cast<size_t>(edf_signal_field_offset(field, signal_count_of(bytes), signal));
    auto width = static_cast<size_t>(field.width);
    // Exactly width bytes replace width bytes, longer text being cut, so nothing behind the field
    // moves.
    bytes.replace(at, width, (text + std::string(width, ' ')).substr(0, width));
}
