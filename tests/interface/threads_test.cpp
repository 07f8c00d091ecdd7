// The exports take one lock for each call: a host may record from one thread while another
// thread reads a different file, and both get exactly what they would get alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

// Builds small files with known contents, then reads and records them from several threads and
// compares what comes back. Sample values follow formulas in the frame and signal numbers, so a
// checking loop can recompute them without a stored copy. Worker threads note mismatches as
// strings in fault lists of their own, which the main thread compares with empty ones after the
// joins. The first test relies on the order in which handles are taken, while the second uses
// whatever handle an open returns.
constexpr int readRecords = 40;
constexpr int readRate = 50;
constexpr int recordChannels = 3;
constexpr int recordRate = 100;
// 60 seconds at 100 frames each: 6000 frames, hence 60 records and, with one annotation a second,
// 60 annotations.
constexpr int recordFrames = 60 * recordRate;

edf_test::file_builder fileToRead()
{
    edf_test::file_builder file = hostFile(edf_test::file_kind::edf_plus,
                                           {hostSignal("A", readRate), hostSignal("B", readRate), hostAnnotationSignal(30)},
                                           readRecords);
    // Sample 3 is 21 in A and 1021 in B. The largest value, 7 * 1999 + 1000 = 14993, stays below
    // 30000, so nothing wraps here.
    for (int s = 0; s < 2; ++s) file.samples(s, [s](int64_t k) { return static_cast<int32_t>((k * 7 + s * 1000) % 30000); });
    // Record r is marked at r + 0.5 s, the onset readRepeatedly expects for annotation r. The
    // closing zero byte is added as a string of its own because a literal would end at it.
    for (int r = 0; r < readRecords; ++r) file.annotate(r, "+" + std::to_string(r) + ".5\x14" "mark\x14" + std::string(1, '\0'));
    return file;
}

// Results lie between -16000 and 15999, which fits the 2-byte samples of the recording. Frame 2000
// of channel 2 gives 36000 % 32000 - 16000 = -12000.
int32_t recordedValue(int frame, int channel) { return (frame * 13 + channel * 5000) % 32000 - 16000; }

// Opens, reads every frame in small blocks and every annotation, closes; `rounds` times.
void readRepeatedly(const std::string& path, int rounds, std::vector<std::string>* faults)
{
    for (int round = 0; round < rounds; ++round) {
        edf_header header;
        std::vector<edf_signal_info> infos(2);
        const int32_t handle = tqEdfOpenRead(path.c_str(), &header, infos.data());
        if (handle < 0) {
            faults->push_back("open failed");
            return;
        }
        int64_t frame = 0;
        // Room for three frames of two signals, so the 2000 frames take 666 full calls and one
        // that gives 2.
        double block[2 * 3];
        // A result of 0 (the end) and a negative one (an error) both end the loop; the frame count
        // below tells them apart.
        for (int got; (got = tqEdfReadNextData(handle, block, sizeof block)) > 0;) {
            for (int f = 0; f < got; ++f, ++frame) {
                for (int s = 0; s < 2; ++s) {
                    if (block[2 * f + s] != double((frame * 7 + s * 1000) % 30000)) {
                        faults->push_back("sample " + std::to_string(frame));
                    }
                }
            }
        }
        if (frame != int64_t{readRecords} * readRate) faults->push_back("frames " + std::to_string(frame));
        for (int32_t i = 0; i < readRecords; ++i) {
            double onset = -1.0;
            double duration = -1.0;
            // Only the onset is compared. It starts at -1.0, which no expected onset equals, so a
            // call that stores nothing is noticed too.
            if (tqEdfReadAnnotation(handle, i, &onset, &duration, nullptr, 0) != 0 || onset != i + 0.5) {
                faults->push_back("annotation " + std::to_string(i));
            }
        }
        if (tqEdfClose(handle) != 0) faults->push_back("close failed");
    }
}

// Streams the frames in uneven blocks and an annotation every second.
void record(int32_t handle, std::vector<std::string>* faults)
{
    const int blocks[] = {1, 7, 97, 13, 3, 61};
    std::vector<int32_t> values;
    size_t b = 0;
    for (int frame = 0; frame < recordFrames;) {
        // One round of the blocks is 182 frames, so block ends drift against the 100-frame
        // records. After 32 rounds and five more blocks 55 frames remain, and the last block is
        // cut from 61 to that.
        const int count = std::min(blocks[b++ % 6], recordFrames - frame);
        values.clear();
        for (int f = frame; f < frame + count; ++f) {
            for (int c = 0; c < recordChannels; ++c) values.push_back(recordedValue(f, c));
            // The annotation goes in before the block that holds its frame: the one for second 1
            // is queued before frames 8 to 104 are written.
            if (f % recordRate == 0 && tqEdfWriteAnnotation(handle, f / recordRate, -1.0, "second") != 0) {
                faults->push_back("annotation " + std::to_string(f));
            }
        }
        if (tqEdfWriteData(handle, values.data(), uint32_t(values.size() * sizeof(int32_t))) != 0) {
            faults->push_back("write at " + std::to_string(frame));
        }
        frame += count;
    }
}

TEST(Threads, OneThreadRecordsWhileAnotherReads)
{
    const std::string readPath = testFilePath("_read");
    writeFileBytes(readPath, builtBytes(fileToRead()));
    const std::string recordPath = testFilePath("_recorded");
    // The reader's first open takes handle 0 before the recording is created: the recording's
    // handle is then known to be 1, the lowest free one.
    edf_header header;
    // Sized for the recording's three channels, since the same buffer serves the later open; the
    // file read first has only two ordinary signals.
    std::vector<edf_signal_info> infos(recordChannels);
    ASSERT_EQ(tqEdfOpenRead(readPath.c_str(), &header, infos.data()), 0);
    ASSERT_EQ(openWrite(recordPath, 0, channels(recordChannels, float(recordRate))).result, 0);

    std::vector<std::string> readFaults;
    std::vector<std::string> recordFaults;
    std::thread reader([&] {
        // This close must come before readRepeatedly, because a file that is already open is
        // refused a second handle. A failed assertion leaves only this lambda, and the main thread
        // still joins.
        ASSERT_EQ(tqEdfClose(0), 0);  // from now on the reader opens and closes handle 0 itself
        readRepeatedly(readPath, 5, &readFaults);
    });
    std::thread recorder([&] { record(1, &recordFaults); });
    reader.join();
    recorder.join();
    EXPECT_EQ(readFaults, std::vector<std::string>());
    EXPECT_EQ(recordFaults, std::vector<std::string>());
    // The recording must be closed before it is opened for reading: the close lays the annotations
    // into the records and gives up the file.
    ASSERT_EQ(tqEdfClose(1), 0);

    const int32_t handle = tqEdfOpenRead(recordPath.c_str(), &header, infos.data());
    ASSERT_EQ(handle, 0);
    // The unary plus hands the macro a copy of the value, since EXPECT_EQ binds its arguments by
    // reference.
    EXPECT_EQ(+header.record_count, recordFrames / recordRate);
    EXPECT_EQ(+header.annotation_count, recordFrames / recordRate);
    std::vector<double> frames(size_t(recordFrames) * recordChannels);
    ASSERT_EQ(tqEdfReadNextData(handle, frames.data(), uint32_t(frames.size() * sizeof(double))), recordFrames);
    for (int f = 0; f < recordFrames; ++f) {
        for (int c = 0; c < recordChannels; ++c) {
            ASSERT_EQ(frames[size_t(f) * recordChannels + size_t(c)], double(recordedValue(f, c))) << f << " " << c;
        }
    }
    EXPECT_EQ(tqEdfClose(handle), 0);
}

// Opens and closes from several threads at once: each open gets a handle of its own, and what
// is fetched or read through a handle comes from that handle's file.
TEST(Threads, HandlesOpenedFromSeveralThreadsStayApart)
{
    constexpr int threadCount = 4;
    std::vector<std::string> paths;
    for (int t = 0; t < threadCount; ++t) {
        edf_test::file_builder file = hostFile(edf_test::file_kind::edf_plus, {hostSignal("A", 2), hostAnnotationSignal(30)}, 3);
        // The literal is split after \x14 because the f of "file" is a hex digit and would be
        // taken into the escape.
        for (int r = 0; r < 3; ++r) file.annotate(r, "+0.5\x14" "file " + std::to_string(t) + "\x14" + std::string(1, '\0'));
        // File 2 holds 2000 to 2005, so a sample from another thread's file is recognised by its
        // thousands.
        file.samples(0, [t](int64_t k) { return static_cast<int32_t>(1000 * t + k); });
        paths.push_back(testFilePath("_" + std::to_string(t)));
        writeFileBytes(paths.back(), builtBytes(file));
    }
    // Sized before the threads start and never resized, so each thread can append to its own
    // element without a lock.
    std::vector<std::vector<std::string>> faults(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            const std::string expected = "file " + std::to_string(t);
            for (int round = 0; round < 200; ++round) {
                edf_header header;
                std::vector<edf_signal_info> infos(1);
                const int32_t handle = tqEdfOpenRead(paths[size_t(t)].c_str(), &header, infos.data());
                if (handle < 0) {
                    faults[size_t(t)].push_back("open failed");
                    continue;
                }
                for (int32_t i = 0; i < 3; ++i) {
                    // Zero-filled and passed as one byte shorter than it is, so the text stays
                    // terminated.
                    char text[16] = {};
                    double onset = 0.0;
                    if (tqEdfReadAnnotation(handle, i, &onset, nullptr, text, sizeof text - 1) != 0 ||
                        std::string(text) != expected) {
                        faults[size_t(t)].push_back("annotation " + std::to_string(i) + ": " + text);
                    }
                }
                for (int k = 0; k < 6; ++k) {  // frame by frame, while the other threads read theirs
                    double value = -1.0;
                    if (tqEdfReadNextData(handle, &value, sizeof value) != 1 || value != 1000.0 * t + k) {
                        faults[size_t(t)].push_back("sample " + std::to_string(k) + ": " + std::to_string(value));
                    }
                }
                if (tqEdfClose(handle) != 0) faults[size_t(t)].push_back("close failed");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < threadCount; ++t) EXPECT_EQ(faults[size_t(t)], std::vector<std::string>()) << t;
}

}  // namespace
