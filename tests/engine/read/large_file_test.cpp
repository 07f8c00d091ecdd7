// A plain EDF file beyond 4 GiB: only its header and its last data record are written, the rest
// is a hole, so that offsets above 32 bits are exercised without 4 GiB of disk.
#include <gtest/gtest.h>

#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/read/read_positions.h"
#include "engine/read/samples.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

TEST(LargeFile, ReadsTheLastSamplesBeyondFourGibibytes)
{
    edf_test::file_builder builder(edf_test::file_kind::edf);
    builder.signal(0).samples_per_record = 4000000;  // 8 MB per record
    edf_test::signal_fields second;
    second.label = "EEG Fp2";
    second.samples_per_record = 3;
    builder.add_signal(second).records(600);         // 4.8 GB in all
    const int64_t last = builder.record_count() - 1;
    const int64_t size = builder.header_bytes() + builder.record_count() * builder.record_bytes();
    ASSERT_GT(size, int64_t{1} << 32);

    edf_test::temp_file path(".sparse.edf");  // removed when the test ends, however it ends
    path.write(builder.header());
    path.write_at(builder.header_bytes() + last * builder.record_bytes(), builder.record(last));

    static edf_header header;  // 115 kB: kept off the stack
    header = edf_header{};
    ASSERT_EQ(edf_open_for_reading(path.c_str(), &header, 2), 0) << header.file_kind;
    EXPECT_EQ(+header.signal_infos[0].sample_total, 2400000000);

    // Read the last samples of each signal (those of the last record), then past the end.
    struct signal_case {
        int signal;
        int64_t per_record;
    };
    for (const signal_case s : {signal_case{1, 3}, signal_case{0, 4000000}}) {
        const int tail = s.per_record < 5 ? static_cast<int>(s.per_record) : 5;
        // Skips the hole without reading it.
        edf_set_read_position(edf_open_files[header.file_handle], s.signal, (last + 1) * s.per_record - tail);
        std::vector<double> got(10);
        ASSERT_EQ(+edf_get_physical_samples(header.file_handle, s.signal, 10, got.data()), tail);
        for (int i = 0; i < tail; ++i) {
            const int64_t k = (last + 1) * s.per_record - tail + i;
            EXPECT_NEAR(got[static_cast<size_t>(i)], builder.physical(s.signal, builder.digital(s.signal, k)), 1e-9) << k;
        }
        EXPECT_EQ(+edf_get_physical_samples(header.file_handle, s.signal, 10, got.data()), 0);
    }
    EXPECT_EQ(edf_close_handle(header.file_handle), 0);
}

}  // namespace
