/*
 * Derives sample values from a formula over record, signal and index, so a test can compare a file
 * with what was written without keeping a copy. Writing builds the same engine plan anew for each
 * call and passes it the caller's handle; reading back recomputes the values and compares them
 * exactly.
 */
#include "support/known_recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/close_handle.h"
#include "engine/read/open_read.h"
#include "support/reader.h"
#include "support/written_file.h"

namespace edf_test {

int64_t known_recording::header_bytes() const
{
    // One 256-byte block for the fixed header, one per ordinary signal and one for the annotation
    // signal: two signals give 1024.
    return (static_cast<int64_t>(samples_per_record.size()) + 2) * 256;
}

int64_t known_recording::record_bytes() const
{
    // The annotation slot's 114 bytes divide by both 2 and 3, so they are whole samples in EDF and
    // BDF.
    int64_t bytes = 114;
    for (int n : samples_per_record) bytes += int64_t{n} * bytes_per_sample;
    return bytes;
}

int32_t known_recording::sample(int64_t record, int signal, int index) const
{
    // 64-bit arithmetic, as index * 1299709 leaves 32 bits from index 1653 on. For EDF the span is
    // 65536: record 1, signal 0, index 0 gives 7919 - 32768 = -24849.
    const int64_t span = int64_t{digital_max} - digital_min + 1;
    const int64_t mixed = record * 7919 + int64_t{signal} * 104729 + int64_t{index} * 1299709;
    return static_cast<int32_t>(mixed % span + digital_min);
}

engine_recording known_recording::plan() const
{
    engine_recording plan{file_type, {}};
    for (size_t s = 0; s < samples_per_record.size(); ++s) {
        plan.signals.push_back({"S" + std::to_string(s), samples_per_record[s], digital_min, digital_max,
                                static_cast<double>(digital_min), static_cast<double>(digital_max), ""});
    }
    return plan;
}

int known_recording::open(const std::string& path) const { return plan().open(path); }

int known_recording::put_record(int handle, int64_t record) const
{
    return plan().put_record(handle, record, [this, record](int signal, int64_t k) {
        // k counts through the whole recording: at 100 samples per record, k = 305 in record 3 is
        // index 5.
        return sample(record, signal, static_cast<int>(k - record * samples_per_record[static_cast<size_t>(signal)]));
    });
}

std::vector<double> known_recording::samples_of(int signal, int64_t records) const
{
    std::vector<double> values;
    for (int64_t r = 0; r < records; ++r) {
        for (int i = 0; i < samples_per_record[static_cast<size_t>(signal)]; ++i) values.push_back(sample(r, signal, i));
    }
    return values;
}

void known_recording::expect_read_back(const std::string& path, int64_t records) const
{
    // The :: is needed because the member file_bytes hides the global function.
    EXPECT_EQ(static_cast<int64_t>(::file_bytes(path).size()), file_bytes(records));
    auto header = std::make_unique<edf_header>();
    ASSERT_EQ(edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all), 0)
        << "the reader refuses it: " << int32_t{header->file_kind};
    EXPECT_EQ(int64_t{header->record_count}, records);
    // Only EXPECT checks in this loop, so a difference still reaches the close below.
    for (int s = 0; s < static_cast<int>(samples_per_record.size()); ++s) {
        const std::vector<double> read = read_all(header->file_handle, s, 1000);
        const std::vector<double> written = samples_of(s, records);
        EXPECT_EQ(read.size(), written.size()) << "signal " << s;
        // Stops at the shorter length, so both ends must be reached for the two to be equal.
        const auto differ = std::mismatch(read.begin(), read.end(), written.begin(), written.end());
        EXPECT_TRUE(differ.first == read.end() && differ.second == written.end())
            << "signal " << s << ": sample " << (differ.first - read.begin()) << " differs";
    }
    EXPECT_EQ(edf_close_handle(header->file_handle), 0);
}

}  // namespace edf_test
