/*
 * Drives the engine's write calls in the order a recorder would: open() creates the file and sets
 * its parameters, then put_record() and queue() feed the handle it returned. The engine_recording
 * holds only the settings and keeps no handle, so closing is left to the caller.
 */
#include "support/engine_recording.h"

#include <gtest/gtest.h>

#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "support/written_file.h"

namespace edf_test {

int engine_recording::open(const std::string& path) const
{
    const int count = static_cast<int>(signals.size());
    const int handle = edf_open_for_writing(path.c_str(), file_type, count);
    // No parameter is set without a handle; the caller gets the engine's code and decides whether
    // that fails the test.
    if (handle < 0) return handle;
    for (int s = 0; s < count; ++s) {
        const engine_signal& signal = signals[static_cast<size_t>(s)];
        // EXPECT rather than ASSERT: a refused setting is reported and the others are still tried,
        // and ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(edf_set_samplefrequency(handle, s, signal.samples_per_record), 0);
        EXPECT_EQ(edf_set_digital_maximum(handle, s, signal.digital_max), 0);
        EXPECT_EQ(edf_set_digital_minimum(handle, s, signal.digital_min), 0);
        EXPECT_EQ(edf_set_physical_maximum(handle, s, signal.physical_max), 0);
        EXPECT_EQ(edf_set_physical_minimum(handle, s, signal.physical_min), 0);
        EXPECT_EQ(edf_set_label(handle, s, signal.label.c_str()), 0);
        if (!signal.unit.empty()) {
            EXPECT_EQ(edf_set_physical_dimension(handle, s, signal.unit.c_str()), 0);
        }
    }
    if (duration_units != 0) {
        EXPECT_EQ(edf_set_datarecord_duration(handle, duration_units), 0);
    }
    if (pinned_start) pin_start(handle);
    return handle;
}

int engine_recording::put_record(int handle, int64_t record,
                                 const std::function<int32_t(int signal, int64_t sample)>& value) const
{
    for (size_t s = 0; s < signals.size(); ++s) {
        // Sample numbers run over the whole file: with 10 samples per record, record 2 starts at
        // 20.
        const int64_t first = record * signals[s].samples_per_record;
        std::vector<int32_t> block(static_cast<size_t>(signals[s].samples_per_record));
        for (size_t i = 0; i < block.size(); ++i) block[i] = value(static_cast<int>(s), first + static_cast<int64_t>(i));
        const int result = edf_put_digital_samples(handle, block.data());
        // Stops at once, so the signals after the failing one are not handed over.
        if (result != 0) return result;
    }
    return 0;
}

void engine_recording::queue(int handle, const std::vector<engine_annotation>& annotations) const
{
    for (const engine_annotation& a : annotations) {
        EXPECT_EQ(edf_queue_annotation(handle, a.onset, a.duration, a.text.c_str()), 0) << a.text;
    }
}

}  // namespace edf_test
