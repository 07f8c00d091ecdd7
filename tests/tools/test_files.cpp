#include "tools/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/close_handle.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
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
    int handle = edf_open_for_writing(path.c_str(), 1, 2);
    ASSERT_GE(handle, 0);
    const int per_record[] = {4, 3};
    const char* labels[] = {"Fast", "Slow"};
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(edf_set_samplefrequency(handle, s, per_record[s]), 0);
        ASSERT_EQ(edf_set_physical_maximum(handle, s, 32767), 0);
        ASSERT_EQ(edf_set_physical_minimum(handle, s, -32768), 0);
        ASSERT_EQ(edf_set_digital_maximum(handle, s, 32767), 0);
        ASSERT_EQ(edf_set_digital_minimum(handle, s, -32768), 0);
        ASSERT_EQ(edf_set_label(handle, s, labels[s]), 0);
        ASSERT_EQ(edf_set_physical_dimension(handle, s, "uV"), 0);
    }
    ASSERT_EQ(edf_set_datarecord_duration(handle, 100000), 0);
    for (int32_t record = 0; record < 2; ++record) {
        int32_t fast[4], slow[3];
        for (int32_t i = 0; i < 4; ++i) fast[i] = record * 4 + i;
        for (int32_t i = 0; i < 3; ++i) slow[i] = 10 + record * 3 + i;
        ASSERT_EQ(edf_put_digital_samples(handle, fast), 0);
        ASSERT_EQ(edf_put_digital_samples(handle, slow), 0);
    }
    ASSERT_EQ(edf_close_handle(handle), 0);
}

void write_long_file(const std::string& path, int records)
{
    constexpr int signals = 8, rate = 1000;
    int handle = edf_open_for_writing(path.c_str(), 1, signals);
    ASSERT_GE(handle, 0);
    for (int s = 0; s < signals; ++s) {
        ASSERT_EQ(edf_set_samplefrequency(handle, s, rate), 0);
        ASSERT_EQ(edf_set_physical_maximum(handle, s, 3276.7), 0);
        ASSERT_EQ(edf_set_physical_minimum(handle, s, -3276.8), 0);
        ASSERT_EQ(edf_set_digital_maximum(handle, s, 32767), 0);
        ASSERT_EQ(edf_set_digital_minimum(handle, s, -32768), 0);
    }
    std::vector<int32_t> ramp(rate);
    for (int i = 0; i < rate; ++i) ramp[static_cast<size_t>(i)] = i * 13 - 6500;
    for (int record = 0; record < records; ++record)
        for (int s = 0; s < signals; ++s) ASSERT_EQ(edf_put_digital_samples(handle, ramp.data()), 0);
    ASSERT_EQ(edf_close_handle(handle), 0);
}

int signal_count_of(const std::string& bytes)
{
    return std::atoi(bytes.substr(edf_field_signal_count.offset, edf_field_signal_count.width).c_str());
}

void put_signal_field(std::string& bytes, edf_signal_field field, int signal, const std::string& text)
{
    auto at = static_cast<size_t>(edf_signal_field_offset(field, signal_count_of(bytes), signal));
    auto width = static_cast<size_t>(field.width);
    bytes.replace(at, width, (text + std::string(width, ' ')).substr(0, width));
}
