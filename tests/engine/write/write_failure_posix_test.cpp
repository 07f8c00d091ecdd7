// Write errors, provoked on a full device and by a file-size limit (Linux only).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"
#include "support/written_file.h"

namespace {

constexpr const char* full_device = "/dev/full";

int open_writer(const char* path, int samples_per_record, int signals)
{
    const int handle = edf_open_for_writing(path, 1, signals);
    for (int s = 0; s < signals; ++s) {
        EXPECT_EQ(edf_set_samplefrequency(handle, s, samples_per_record), 0);
        EXPECT_EQ(edf_set_digital_maximum(handle, s, 32767), 0);
        EXPECT_EQ(edf_set_digital_minimum(handle, s, -32768), 0);
        EXPECT_EQ(edf_set_physical_maximum(handle, s, 1.0), 0);
        EXPECT_EQ(edf_set_physical_minimum(handle, s, -1.0), 0);
    }
    pin_start(handle);
    return handle;
}

bool full_device_is_there()
{
    std::FILE* stream = std::fopen(full_device, "wb");
    if (stream == nullptr) return false;
    std::fclose(stream);
    return true;
}

// A block larger than the stream's buffer fails at once: -1, and the signal is still due.
TEST(WriteFailure, ABlockTheDeviceRefusesIsReportedAndTheSignalStaysDue)
{
    if (!full_device_is_there()) GTEST_SKIP() << "no " << full_device;
    const int handle = open_writer(full_device, 20000, 2);
    ASSERT_EQ(handle, 0);
    const std::vector<int32_t> samples(20000, 5);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(edf_put_digital_samples(handle, samples.data()), -1);
        EXPECT_EQ(edf_writer_at(handle)->next_signal, 0);
        EXPECT_EQ(edf_writer_at(handle)->record_count, 0);
    }
    EXPECT_EQ(edf_queue_annotation(handle, 0, -1, "lost"), 0);
    EXPECT_EQ(edf_close_handle(handle), edf_error_write);  // the annotation did not reach the file
    EXPECT_EQ(edf_open_count, 0);
    EXPECT_EQ(edf_write_annotation_lists[handle], nullptr);
}

// Small records fit the stream's buffer: the stream takes them, the flush's failure is not
// examined, and the close still releases everything.
TEST(WriteFailure, SmallRecordsOnAFullDeviceCloseCleanly)
{
    if (!full_device_is_there()) GTEST_SKIP() << "no " << full_device;
    const int handle = open_writer(full_device, 10, 1);
    const std::vector<int32_t> samples(10, -3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(edf_put_digital_samples(handle, samples.data()), 0);
    EXPECT_EQ(edf_writer_at(handle)->record_count, 3);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(edf_queue_annotation(handle, k, k, "note"), 0);
    EXPECT_EQ(edf_close_handle(handle), edf_error_write);  // the annotations did not reach the file
    EXPECT_EQ(edf_open_count, 0);

    const int empty = open_writer(full_device, 10, 0);
    EXPECT_EQ(edf_queue_annotation(empty, 1, -1, "only"), 0);
    EXPECT_EQ(edf_close_handle(empty), edf_error_write);
    EXPECT_EQ(edf_open_count, 0);
}

// Annotations that did not reach the file at all outweigh those that found no slot.
TEST(WriteFailure, AFailedLayingWinsOverDroppedAnnotations)
{
    if (!full_device_is_there()) GTEST_SKIP() << "no " << full_device;
    const int handle = open_writer(full_device, 10, 1);
    const std::vector<int32_t> samples(10, 0);
    EXPECT_EQ(edf_put_digital_samples(handle, samples.data()), 0);
    const std::string text(40, 't');
    for (int k = 0; k < 5; ++k) EXPECT_EQ(edf_queue_annotation(handle, k, -1, text.c_str()), 0);  // two fit
    EXPECT_EQ(edf_close_handle(handle), edf_error_write);
    EXPECT_EQ(edf_open_count, 0);
}

// Lowers the process's file-size limit for one test; writes beyond it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        set(bytes);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    void set(rlim_t bytes)
    {
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

// After a failed block the stream stands where the block belongs, so repeating the call
// gives the same file as a run without the failure.
TEST(WriteFailure, ARepeatedBlockLandsWhereItBelongs)
{
    const int samples_per_record = 3000;
    std::vector<int32_t> first(samples_per_record);
    std::vector<int32_t> second(samples_per_record);
    for (int i = 0; i < samples_per_record; ++i) {
        first[static_cast<size_t>(i)] = i;
        second[static_cast<size_t>(i)] = -i;
    }
    scratch_path reference("reference.edf");
    const int clean = open_writer(reference.c_str(), samples_per_record, 2);
    ASSERT_EQ(edf_put_digital_samples(clean, first.data()), 0);
    ASSERT_EQ(edf_put_digital_samples(clean, second.data()), 0);
    ASSERT_EQ(edf_close_handle(clean), 0);

    scratch_path path("retried.edf");
    const int handle = open_writer(path.c_str(), samples_per_record, 2);
    {
        FileSizeLimit limit(1024 + 6000 + 100);  // the second block stops 100 bytes in
        ASSERT_EQ(edf_put_digital_samples(handle, first.data()), 0);
        EXPECT_EQ(edf_put_digital_samples(handle, second.data()), -1);
        EXPECT_EQ(edf_writer_at(handle)->next_signal, 1);
        EXPECT_EQ(edf_writer_at(handle)->record_count, 0);
        limit.lift();
        EXPECT_EQ(edf_put_digital_samples(handle, second.data()), 0);
        EXPECT_EQ(edf_writer_at(handle)->record_count, 1);
    }
    ASSERT_EQ(edf_close_handle(handle), 0);
    EXPECT_EQ(file_bytes(path.str()), file_bytes(reference.str()));
}

// A record left incomplete by a failure is cut off at close.
TEST(WriteFailure, AnAbandonedRecordIsCutOffAtClose)
{
    const int samples_per_record = 3000;
    const std::vector<int32_t> samples(samples_per_record, 9);
    scratch_path path("abandoned.edf");
    const int handle = open_writer(path.c_str(), samples_per_record, 2);
    const size_t record = 2 * 6000 + 114;
    {
        FileSizeLimit limit(1024 + record + 6000 + 100);
        ASSERT_EQ(edf_put_digital_samples(handle, samples.data()), 0);
        ASSERT_EQ(edf_put_digital_samples(handle, samples.data()), 0);
        ASSERT_EQ(edf_put_digital_samples(handle, samples.data()), 0);
        EXPECT_EQ(edf_put_digital_samples(handle, samples.data()), -1);
        limit.lift();
        ASSERT_EQ(edf_close_handle(handle), 0);
    }
    const std::string bytes = file_bytes(path.str());
    EXPECT_EQ(bytes.size(), 1024 + record);
    EXPECT_EQ(bytes.substr(236, 8), "1       ");

    auto header = std::make_unique<edf_header>();
    ASSERT_EQ(edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all), 0) << int32_t{header->file_kind};
    EXPECT_EQ(int64_t{header->record_count}, 1);
    EXPECT_EQ(edf_close_handle(header->file_handle), 0);
}

}  // namespace
