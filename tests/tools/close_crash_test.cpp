// tqEdfClose cut short at each of its write calls: a host records through the exports in a
// child process, and the fault layer under its stream (support/file_faults.h) stops the close
// at one call (that call and every later one change nothing: the file as a crash there leaves
// it), fails that call alone, or lets a write put half of its bytes and fail. What is left
// opens with the reader, or edftool repair recovers it, with every complete record
// sample-exact; a file that opens as it is holds every annotation.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "support/file_faults.h"
#include "tools/host/host_signal.h"
#include "tools/test_files.h"
#include "tools/tool_process.h"
#include "tqedf.h"

namespace {

using file_faults::fault;

constexpr int channels = 3;
constexpr int rate = 100;           // one-second records of 100 samples per channel
constexpr int complete_records = 4;
constexpr int unfinished_frames = 37;  // of a fifth record, dropped by the close

struct layout {
    const char* name;
    bool bdf;
    int annotations;  // 3: one to a slot; 10: several to a slot
    bool torn_record; // the fifth record reached the disk in part: the close cuts it off
};

// Frames first..last of the host's recording, interleaved.
std::vector<int32_t> frames(int64_t first, int64_t last, bool bdf)
{
    std::vector<int32_t> block;
    for (int64_t f = first; f < last; ++f)
        for (int c = 0; c < channels; ++c) block.push_back(host_sample(c, f, bdf));
    return block;
}

std::string annotation_text(int k) { return "event " + std::to_string(k); }

// The child: records, then closes with `what` planned at call `call` of the close. Its exit
// status: 1 when the close made fewer calls, 2 for a result the header does not document,
// 3 when the recording itself went wrong, else 10 + the close's result negated.
[[noreturn]] void record_and_close(const std::string& folder, const std::string& path, const layout& l, int64_t call,
                                   fault what)
{
    file_faults::watch(folder);
    std::vector<ChannelDescriptor> descriptors(channels, ChannelDescriptor{1, float(rate), host_resolution, {}});
    if (tqEdfOpenWrite(path.c_str(), l.bdf ? 1 : 0, channels, descriptors.data()) != 0) _exit(3);
    const std::vector<int32_t> whole = frames(0, int64_t{complete_records} * rate, l.bdf);
    if (tqEdfWriteData(0, whole.data(), uint32_t(whole.size() * 4)) != 0) _exit(3);
    for (int k = 0; k < l.annotations; ++k) {
        if (tqEdfWriteAnnotation(0, 0.25 + 0.37 * k, k % 2 == 0 ? 0.5 : -1.0, annotation_text(k).c_str()) != 0) _exit(3);
    }
    if (l.torn_record) {
        const std::vector<int32_t> fifth = frames(int64_t{complete_records} * rate, int64_t{complete_records + 1} * rate, l.bdf);
        file_faults::plan(1, fault::torn);
        if (tqEdfWriteData(0, fifth.data(), uint32_t(fifth.size() * 4)) != -1 || !file_faults::struck()) _exit(3);
    }
    const int64_t next = int64_t{complete_records + (l.torn_record ? 1 : 0)} * rate;
    const std::vector<int32_t> rest = frames(next, next + unfinished_frames, l.bdf);
    if (tqEdfWriteData(0, rest.data(), uint32_t(rest.size() * 4)) != 0) _exit(3);  // it completes no record

    file_faults::plan(call, what);
    const int32_t closed = tqEdfClose(0);
    if (!file_faults::struck()) _exit(1);
    if (closed != 0 && closed != -12 && closed != -15) _exit(2);
    _exit(10 - closed);
}

int run_child(const std::string& folder, const std::string& path, const layout& l, int64_t call, fault what)
{
    const pid_t pid = fork();
    if (pid == 0) record_and_close(folder, path, l, call, what);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The reader takes `path` with the complete records, each sample as the host gave it; false
// when it refuses the file.
bool opens_with_every_record(const std::string& path, bool bdf, int64_t* annotations)
{
    auto header = std::make_unique<edf_header>();
    if (edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all) != 0) return false;
    EXPECT_EQ(int64_t{header->record_count}, complete_records);
    *annotations = header->annotation_count;
    std::vector<double> values(size_t{complete_records} * rate + 1);
    for (int c = 0; c < channels; ++c) {
        EXPECT_EQ(edf_get_physical_samples(header->file_handle, c, int(values.size()), values.data()),
                  int(values.size()) - 1);
        int64_t wrong = 0;
        for (size_t f = 0; f + 1 < values.size(); ++f) wrong += values[f] != host_sample(c, int64_t(f), bdf);
        EXPECT_EQ(wrong, 0) << "channel " << c;
    }
    edf_close_handle(header->file_handle);
    return true;
}


const char* fault_name(fault what) { return what == fault::stop ? "stopped" : what == fault::fail ? "failing" : "torn"; }

TEST(CloseCrash, EveryCallOfTheCloseLeavesAFileThatOpensOrRepairs)
{
    if (!file_faults::available()) GTEST_SKIP() << "no fault layer on this system";
    const layout layouts[] = {
        {"EDF+, one annotation to a slot", false, 3, false},
        {"EDF+, several to a slot", false, 10, false},
        {"EDF+, after a record that reached the disk in part", false, 10, true},
        {"BDF+, one annotation to a slot", true, 3, false},
        {"BDF+, several to a slot", true, 10, false},
        {"BDF+, after a record that reached the disk in part", true, 10, true},
    };
    for (const layout& l : layouts) {
        for (fault what : {fault::stop, fault::fail, fault::torn}) {
            int64_t call = 1;
            for (;; ++call) {
                const std::string point = std::string(l.name) + ", " + fault_name(what) + " at call " + std::to_string(call);
                SCOPED_TRACE(point);
                scratch_dir dir;
                const std::string path = dir.path("rec");
                const int status = run_child(dir.path(""), path, l, call, what);
                if (status == 1) break;  // the close made fewer calls
                ASSERT_EQ(status, 10 + 12) << "the close's result, or 2: undocumented, 3: the recording failed";

                int64_t annotations = 0;
                if (opens_with_every_record(path, l.bdf, &annotations)) {
                    EXPECT_EQ(annotations, l.annotations) << "a finished file holds every annotation";
                    continue;
                }
                const process_result repaired = run_edftool({"repair", path});
                EXPECT_EQ(repaired.status, 0) << repaired.err;
                if (repaired.status == 0) {
                    EXPECT_TRUE(opens_with_every_record(path, l.bdf, &annotations)) << "the repaired file is refused";
                }
            }
            EXPECT_GT(call, 4) << l.name << ": the close made fewer calls than its steps";
        }
    }
}

}  // namespace
