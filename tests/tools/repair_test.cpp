// edftool repair: a real host, writing through the library's exports, is killed part-way;
// repair gives back every sample of every completed data record, in a file that the reader and
// BioSig open. Anything that is not such a recording is refused and left as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/format/header_layout.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "interop/biosig_reader.h"
#include "tools/host/host_signal.h"
#include "tools/host_process.h"
#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// What the host's recording looks like on disk: one-second records (the rates here are far
// below the size limit that would halve them) and one annotation signal of 114 bytes.
struct host_layout {
    host_plan plan;
    int64_t bytes_per_sample() const { return plan.bdf ? 3 : 2; }
    // With 3 channels at 1000 Hz the header takes 256 * 5 = 1280 bytes: one block for the file,
    // one per channel and one for the annotation signal. An EDF record then takes 3 * 1000 * 2 +
    // 114 = 6114 bytes and a BDF record 9114.
    int64_t header_bytes() const { return 256 * int64_t{plan.channels + 2}; }
    int64_t samples_per_record() const { return plan.rate; }
    int64_t record_bytes() const { return plan.channels * samples_per_record() * bytes_per_sample() + 114; }
    // Also the offset at which the record of that number, counted from 0, begins, so it serves
    // both for file sizes and for finding a record.
    int64_t size_of(int64_t records) const { return header_bytes() + records * record_bytes(); }
};

// Joins the bytes lowest first, then flips the sign bit and subtracts its weight, which extends
// the sign from 16 or 24 bits. FF FF reads as 65535, becomes 32767 after the flip and -1 after the
// subtraction. The caller must see to it that at + width stays within the bytes.
int32_t decode(const std::string& bytes, size_t at, int64_t width)
{
    uint32_t value = 0;
    for (int64_t b = 0; b < width; ++b) value |= uint32_t{static_cast<unsigned char>(bytes[at + static_cast<size_t>(b)])} << (8 * b);
    const uint32_t sign = uint32_t{1} << (8 * width - 1);
    return static_cast<int32_t>(static_cast<int64_t>(value ^ sign) - static_cast<int64_t>(sign));
}

// Every sample of every record in the file's bytes, against what the host handed over.
void expect_host_samples(const std::string& bytes, const host_layout& layout, int64_t records)
{
    // Mismatches are counted and just the first is described, so a shifted file gives one message
    // instead of thousands.
    int64_t wrong = 0;
    std::string first;
    for (int64_t r = 0; r < records; ++r)
        for (int c = 0; c < layout.plan.channels; ++c)
            for (int64_t i = 0; i < layout.samples_per_record(); ++i) {
                // Within a record each channel's samples stand together, channel after channel. In
                // EDF with 3 channels at 1000 Hz, sample 5 of channel 2 in record 1 is at 7394 +
                // (2 * 1000 + 5) * 2 = 11404, and its frame number is 1005.
                const int64_t at = layout.size_of(r) + (c * layout.samples_per_record() + i) * layout.bytes_per_sample();
                const int64_t frame = r * layout.samples_per_record() + i;
                const int32_t expected = host_sample(c, frame, layout.plan.bdf);
                const int32_t found = decode(bytes, static_cast<size_t>(at), layout.bytes_per_sample());
                if (found == expected) continue;
                if (wrong++ == 0)
                    first = "channel " + std::to_string(c) + " frame " + std::to_string(frame) + ": " +
                            std::to_string(found) + " instead of " + std::to_string(expected);
            }
    EXPECT_EQ(wrong, 0) << first;
}

// The library's reader takes the file, with the kept records and no annotation.
void expect_reader_opens(const std::string& path, const host_layout& layout, int64_t records)
{
    auto header = std::make_unique<edf_header>();
    ASSERT_EQ(edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all), 0) << int{header->file_kind};
    // The header is packed: its fields are read by value.
    EXPECT_EQ(int64_t{header->record_count}, records);
    EXPECT_EQ(int{header->signal_count}, layout.plan.channels);
    EXPECT_EQ(int64_t{header->annotation_count}, 0);  // they were queued in the host's memory
    // Room for one sample more than the kept records hold: the read must come back one short,
    // which shows that the signal ends there.
    std::vector<double> values(static_cast<size_t>(records * layout.samples_per_record()) + 1);
    for (int c = 0; c < layout.plan.channels; ++c) {
        ASSERT_EQ(edf_get_physical_samples(header->file_handle, c, static_cast<int>(values.size()), values.data()),
                  static_cast<int>(values.size()) - 1);
        int64_t wrong = 0;
        for (size_t f = 0; f + 1 < values.size(); ++f)
            wrong += values[f] != host_sample(c, static_cast<int64_t>(f), layout.plan.bdf) * double{host_resolution};
        EXPECT_EQ(wrong, 0) << "channel " << c;
    }
    edf_close_handle(header->file_handle);
}

void expect_biosig_opens(const std::string& path, const host_layout& layout, int64_t records)
{
    interop::biosig_recording read = interop::biosig_read(path);
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.samples.size(), static_cast<size_t>(layout.plan.channels)) << "BioSig hides the annotation signal";
    for (int c = 0; c < layout.plan.channels; ++c) {
        const std::vector<double>& values = read.samples[static_cast<size_t>(c)];
        ASSERT_EQ(values.size(), static_cast<size_t>(records * layout.samples_per_record()));
        int64_t wrong = 0;
        for (size_t f = 0; f < values.size(); ++f)
            wrong += values[f] != host_sample(c, static_cast<int64_t>(f), layout.plan.bdf) * double{host_resolution};
        EXPECT_EQ(wrong, 0) << "channel " << c;
    }
}

std::string count_field(const std::string& bytes)
{
    return bytes.substr(static_cast<size_t>(edf_field_record_count.offset), static_cast<size_t>(edf_field_record_count.width));
}

void expect_holds(const std::string& text, const std::vector<std::string>& pieces)
{
    for (const std::string& piece : pieces) EXPECT_NE(text.find(piece), std::string::npos) << "no \"" << piece << "\" in: " << text;
}

// The cases give their values by position, so a field put in the middle shifts the ones after it.
// A limit_records of -1 leaves the file size unlimited; 0 is a real limit, counted from the end of
// the header.
struct kill_case {
    const char* name;
    int channels;
    int rate;
    int64_t frames;             // handed to the library before the kill
    int64_t limit_records = -1; // the disk takes no byte beyond this many records...
    int64_t limit_bytes = 0;    // ...and this many bytes
    int64_t kept = 0;           // records recovered; 0: repair refuses
    std::vector<std::string> said;  // pieces of what repair says
};

class RepairKilledHost : public ::testing::TestWithParam<bool> {};

TEST_P(RepairKilledHost, KeepsEveryCompletedRecordUnchanged)
{
    // 2500 frames at 1000 Hz complete two records; the other 500 were still in the host's memory,
    // so the file ends on a record boundary and nothing is cut. With a limit of 2 records and 1000
    // bytes, 4000 frames leave 1000 bytes of the third record on disk, and these are cut. The last
    // case hands over 181267 frames at 250 Hz: 725 whole records, or 12 min 5 s, and 17 frames
    // over.
    const std::vector<kill_case> cases = {
        {"before_the_first_record", 3, 1000, 500, -1, 0, 0, {"empty", "before its first data record"}},
        {"header_but_no_record", 3, 1000, 2000, 0, 100, 0, {"no complete data record", "100 bytes after the header"}},
        {"inside_a_record_in_memory", 3, 1000, 2500, -1, 0, 2, {"kept 2 records = 2 s; nothing to cut"}},
        {"inside_a_record_on_disk", 3, 1000, 4000, 2, 1000, 2, {"kept 2 records = 2 s; cut 1,000 bytes of an incomplete record"}},
        {"between_records", 3, 1000, 3000, -1, 0, 3, {"kept 3 records = 3 s; nothing to cut"}},
        {"after_many_records", 2, 250, 725 * 250 + 17, -1, 0, 725, {"kept 725 records = 12 min 5 s; nothing to cut"}},
    };
    for (const kill_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        const std::string path = dir.path("rec");
        host_layout layout;
        layout.plan.bdf = GetParam();
        layout.plan.channels = c.channels;
        layout.plan.rate = c.rate;
        layout.plan.frames = c.frames;
        if (c.limit_records >= 0) layout.plan.file_size_limit = layout.size_of(c.limit_records) + c.limit_bytes;
        record_and_kill(path, layout.plan);
        const std::string original = read_file(path);

        process_result repaired = run_edftool({"repair", path});
        if (c.kept == 0) {
            EXPECT_EQ(repaired.status, 1);
            expect_holds(repaired.err, c.said);
            EXPECT_EQ(read_file(path), original);
            // A refusal must leave no backup or temporary file behind, so the folder lists just
            // the recording.
            EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"rec"});
            continue;
        }
        ASSERT_EQ(repaired.status, 0) << repaired.err;
        expect_holds(repaired.out, c.said);
        expect_holds(repaired.out, {"original is kept in " + path + ".bak", "annotations", "lost"});
        EXPECT_EQ(read_file(path + ".bak"), original);
        EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"rec", "rec.bak"}));

        const std::string recovered = read_file(path);
        // Fatal, because expect_host_samples indexes the bytes by the layout and would read past
        // the end of a shorter file.
        ASSERT_EQ(static_cast<int64_t>(recovered.size()), layout.size_of(c.kept));
        // Two records must read as "2" and seven spaces: the number stands left in its 8
        // characters.
        EXPECT_EQ(count_field(recovered), (std::to_string(c.kept) + "        ").substr(0, 8));
        // Putting -1 back into the count must give the start of the original again, which proves
        // that repair changed nothing else in the part it kept and that the original held -1
        // there.
        std::string as_written = recovered;
        as_written.replace(static_cast<size_t>(edf_field_record_count.offset), 8, "-1      ");
        EXPECT_TRUE(as_written == original.substr(0, recovered.size())) << "more than the record count changed";
        expect_host_samples(recovered, layout, c.kept);
        expect_reader_opens(path, layout, c.kept);
        expect_biosig_opens(path, layout, c.kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Family, RepairKilledHost, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& family) { return family.param ? "BDF" : "EDF"; });

// The host is killed after six records; record 4 then carries a wrong time stamp.
TEST(Repair, KeepsTheRecordsBeforeATimeKeepingGapAndLeavesTheInputWithOutput)
{
    scratch_dir dir;
    host_layout layout;
    layout.plan.frames = 6000;
    record_and_kill(dir.path("rec"), layout.plan);
    std::string bytes = read_file(dir.path("rec"));
    // The annotation signal is the last of the record, so its 114 bytes begin 114 before the end
    // of record 4, counted from 0.
    const size_t stamp = static_cast<size_t>(layout.size_of(4) + layout.record_bytes() - 114);
    // Makes sure that the offset hits the stamp before one digit of it is changed; otherwise the
    // test could spoil some other byte.
    ASSERT_EQ(bytes.substr(stamp, 4), "+4\x14\x14");
    bytes[stamp + 1] = '7';
    write_file(dir.path("rec"), bytes);

    process_result repaired = run_edftool({"repair", dir.path("rec"), "-o", dir.path("out")});
    ASSERT_EQ(repaired.status, 0) << repaired.err;
    // Records 0 to 3 stay. Record 5 still has the stamp the host gave it, but it comes after the
    // bad one and is cut with it.
    expect_holds(repaired.out, {"kept 4 records = 4 s; cut 2 records from data record 4 on",
                                "data record 4: time-keeping onset is \"+7\"", "+4", dir.path("rec") + " is unchanged"});
    EXPECT_EQ(read_file(dir.path("rec")), bytes);
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"out", "rec"}));
    const std::string recovered = read_file(dir.path("out"));
    EXPECT_EQ(static_cast<int64_t>(recovered.size()), layout.size_of(4));
    expect_host_samples(recovered, layout, 4);
    expect_reader_opens(dir.path("out"), layout, 4);

    // The output of the first run is in the way now: repair must refuse and not overwrite it.
    process_result again = run_edftool({"repair", dir.path("rec"), "-o", dir.path("out")});
    EXPECT_EQ(again.status, 1);
    expect_holds(again.err, {"out exists already"});
    EXPECT_EQ(read_file(dir.path("out")), recovered);
}

// A close that stopped part-way: the header gives the count, but the records of the last
// second never reached the device (the file ends inside a record), or the close was laying the
// annotations when it stopped (a slot half written under a "-1"). Repair keeps every complete
// record that the count and the bytes both hold, and the annotations that read whole.
TEST(Repair, TakesACountTheBytesDisagreeWithAndHalfWrittenAnnotationSlots)
{
    host_layout layout;
    layout.plan.frames = 3000;
    {
        SCOPED_TRACE("count beyond the bytes");
        scratch_dir dir;
        record_and_close(dir.path("rec"), layout.plan);
        std::string bytes = read_file(dir.path("rec"));
        ASSERT_EQ(count_field(bytes), "3       ");
        bytes.resize(static_cast<size_t>(layout.size_of(2) + 100));
        write_file(dir.path("rec"), bytes);
        process_result check = run_edftool({"check", dir.path("rec")});
        expect_holds(check.out, {"refused: ", "'edftool repair " + dir.path("rec") + "' can mend it, keeping 2 data records"});
        process_result repaired = run_edftool({"repair", dir.path("rec"), "-o", dir.path("out")});
        ASSERT_EQ(repaired.status, 0) << repaired.err;
        expect_holds(repaired.out, {"kept 2 records = 2 s; cut 100 bytes of an incomplete record",
                                    "number of data records: \"3\" -> \"2\""});
        expect_host_samples(read_file(dir.path("out")), layout, 2);
        auto header = std::make_unique<edf_header>();
        ASSERT_EQ(edf_open_for_reading(dir.path("out").c_str(), header.get(), edf_annotations_all), 0);
        EXPECT_EQ(int64_t{header->record_count}, 2);
        edf_close_handle(header->file_handle);
        expect_biosig_opens(dir.path("out"), layout, 2);
    }
    {
        SCOPED_TRACE("annotation slot half written");
        scratch_dir dir;
        record_and_kill(dir.path("rec"), layout.plan);
        std::string bytes = read_file(dir.path("rec"));
        const size_t slot = static_cast<size_t>(layout.size_of(1) + layout.record_bytes() - 114);
        ASSERT_EQ(bytes.substr(slot, 5), std::string("+1\x14\x14\0", 5));
        const std::string laid = std::string("+1.5\x14" "Flush\x14\0", 12) + "+1.75\x14" "Ecto";  // the second TAL cut short
        bytes.replace(slot + 5, laid.size(), laid);
        write_file(dir.path("rec"), bytes);
        process_result repaired = run_edftool({"repair", dir.path("rec"), "-o", dir.path("out")});
        ASSERT_EQ(repaired.status, 0) << repaired.err;
        expect_holds(repaired.out, {"kept 3 records = 3 s; nothing to cut",
                                    "signal 4 'EDF Annotations', data record 1: annotation signal: \"+1.75\\x14" "Ecto\" -> \"\"",
                                    "the 1 annotations that read whole are kept, the 10 bytes after them cleared"});
        const std::string recovered = read_file(dir.path("out"));
        expect_host_samples(recovered, layout, 3);
        EXPECT_EQ(recovered.substr(slot, 17), std::string("+1\x14\x14\0+1.5\x14" "Flush\x14\0", 17));
        EXPECT_EQ(recovered.substr(slot + 17, 10), std::string(10, '\0'));
        auto header = std::make_unique<edf_header>();
        ASSERT_EQ(edf_open_for_reading(dir.path("out").c_str(), header.get(), edf_annotations_all), 0);
        EXPECT_EQ(int64_t{header->annotation_count}, 1);
        edf_close_handle(header->file_handle);
    }
}

// What a system-call trace says a process did to its files, in order: "sync PATH" and
// "rename FROM TO", for the calls that succeeded.
std::vector<std::string> file_events(const std::string& trace)
{
    // Takes a line such as openat(AT_FDCWD, "/d/rec", O_RDONLY) = 3 apart into the name, the
    // arguments and the result. Lines of another form, such as the exit notice, do not match and
    // are skipped.
    static const std::regex call(R"(^(\w+)\((.*)\)\s+= (-?\d+))");
    static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> events;
    std::vector<std::string> open_paths(1024);
    for (const std::string& line : lines_of(trace)) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        const std::string name = m[1], arguments = m[2];
        const long result = std::stol(m[3]);
        if (result < 0) continue;
        std::vector<std::string> strings;
        for (std::sregex_iterator it(arguments.begin(), arguments.end(), quoted), end; it != end; ++it) strings.push_back((*it)[1]);
        // The system hands out closed descriptors again, and a new open overwrites the path kept
        // for its number, so closes need not be traced.
        if (name == "openat" && !strings.empty() && result < 1024) open_paths[static_cast<size_t>(result)] = strings[0];
        const long descriptor = name == "fsync" || name == "fdatasync" ? std::stol(arguments) : -1;
        if (descriptor >= 0 && descriptor < 1024) events.push_back("sync " + open_paths[static_cast<size_t>(descriptor)]);
        // The prefix covers rename, renameat and renameat2. The folder descriptors and flags of
        // the latter two are not quoted, so two strings remain, the old path and the new.
        if (name.rfind("rename", 0) == 0 && strings.size() == 2) events.push_back("rename " + strings[0] + " " + strings[1]);
    }
    return events;
}

// The repaired file and the backup reach the device before the repaired file takes the
// original's place, and the folder after: a power cut leaves the original or the whole repair.
TEST(Repair, SyncsTheRepairedFileAndTheBackupBeforeTheMoveAndTheFolderAfter)
{
    if (std::string(STRACE_PATH).empty()) GTEST_SKIP() << "strace is not installed";
    scratch_dir dir, traces;
    host_plan plan;
    plan.frames = 3500;
    record_and_kill(dir.path("rec"), plan);
    // The leak checker of a sanitizer build cannot work under a tracer: it is left out of this run.
    process_result traced = run_program(STRACE_PATH, {"-s", "4096", "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
                                                      "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", traces.path("trace"),
                                                      EDFTOOL_PATH, "repair", dir.path("rec")});
    if (traced.status != 0 && traced.err.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace cannot trace here: " << traced.err;
    ASSERT_EQ(traced.status, 0) << traced.err;

    // The events carry whole paths because -s 4096 keeps strace from cutting strings at its
    // default of 32 characters; a cut path would match none of those looked for below.
    const std::vector<std::string> events = file_events(read_file(traces.path("trace")));
    std::string shown;
    for (const std::string& e : events) shown += e + "\n";
    const std::string into_place = " " + dir.path("rec");
    // Finds the rename whose target is the recording. The leading space of into_place makes the
    // whole target path match, and a move to rec.bak has another ending.
    const auto moved = std::find_if(events.begin(), events.end(), [&into_place](const std::string& e) {
        return e.rfind("rename ", 0) == 0 && e.size() > into_place.size() &&
               e.compare(e.size() - into_place.size(), into_place.size(), into_place) == 0;
    });
    ASSERT_NE(moved, events.end()) << shown;
    // Drops "rename ", which is 7 characters, and the target: "rename /d/tmp /d/rec" leaves
    // /d/tmp, the repaired file's name before the move.
    const std::string temporary = moved->substr(7, moved->size() - 7 - into_place.size());
    // Positions in the trace; a missing event stands at its end.
    const auto at = [&events](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
    const auto move = moved - events.begin();
    // A sync that did not happen has the position of the end, which is after the move, so the
    // check fails for it too.
    EXPECT_LT(at("sync " + temporary), move) << shown;
    EXPECT_LT(at("sync " + dir.path("rec.bak")), move) << shown;
    const std::string folder = dir.path("").substr(0, dir.path("").size() - 1);
    // The search begins at the move, so a sync of the folder before it does not count.
    EXPECT_NE(std::find(moved, events.end(), "sync " + folder), events.end()) << shown;
}

struct refusal_case {
    const char* name;
    bool closed;  // the host closed its file
    void (*spoil)(std::string& bytes);
    int status;
    std::vector<std::string> said;  // pieces of the output (status 0) or of the message (1)
};

TEST(Repair, RefusesWhatHasNoSafeMendAndLeavesItAsItWas)
{
    const std::vector<refusal_case> cases = {
        {"already_opens", true, [](std::string&) {}, 0, {"already opens", "nothing to repair", "untouched"}},
        {"not_edf", false, [](std::string& b) { b = "time,pressure\n0,80\n" + std::string(300, '1'); }, 1,
         {"cannot repair", "version"}},
        {"physical_limits_equal", false, [](std::string& b) {
             const int signals = signal_count_of(b);
             const size_t min = static_cast<size_t>(edf_signal_field_offset(edf_field_physical_min, signals, 1));
             put_signal_field(b, edf_field_physical_max, 1, b.substr(min, 8));
         }, 1,
         {"signal 2 'Pulse'", "physical maximum", "you could decide the signal's physical limits"}},
        {"header_contradicts_itself", true, [](std::string& b) { b.replace(edf_field_header_bytes.offset, 4, "1024"); }, 1,
         {"header size", "the header contradicts itself"}},
        // A time stamp 2,000,000,000 s (63 years) on splits the file, and the part behind it
        // would start after the last year a header's start date holds.
        {"part_after_2084", true, [](std::string& b) { b.replace(b.find("+2\x14\x14"), 13, "+2000000000\x14\x14"); }, 1,
         {"part 2 of the split would start in", "after 2084, which the header of a file cannot date"}},
        {"first_record_unsound", false, [](std::string& b) { b.replace(b.find("+0\x14\x14"), 2, "+1"); }, 1,
         {"first data record is not sound", "data record 0", "time-keeping onset is \"+1\""}},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        host_plan plan;
        plan.frames = 3000;
        if (c.closed) {
            record_and_close(dir.path("rec"), plan);
        } else {
            record_and_kill(dir.path("rec"), plan);
        }
        std::string bytes = read_file(dir.path("rec"));
        c.spoil(bytes);
        write_file(dir.path("rec"), bytes);

        process_result repaired = run_edftool({"repair", dir.path("rec")});
        EXPECT_EQ(repaired.status, c.status);
        expect_holds(c.status == 0 ? repaired.out : repaired.err, c.said);
        if (c.status != 0) expect_holds(repaired.err, {"left untouched"});
        EXPECT_EQ(read_file(dir.path("rec")), bytes);
        EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"rec"});
    }
}

}  // namespace
