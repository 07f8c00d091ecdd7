// edftool record --crash-after leaves a recording stopped before close, as a host that died
// leaves it; every command that reads it refuses it with what repair can recover, and repair does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// Makes a recording that stops 4 s into 10, then checks in turn the file left on disk, its refusal
// by the reading commands, and the copy that repair makes from it, which check must accept. The
// recording and repair runs assert their status because later steps read the files they make. The
// last step stands alone: a stop that does not come before the end must be refused with status 2.
TEST(StoppedRecording, EveryCommandRefusingItSaysWhatRepairRecovers)
{
    scratch_dir dir;
    const std::string path = dir.path("crashed.edf");
    process_result recorded = run_edftool({"record", path, "--seconds", "10", "--crash-after", "4", "--channels", "2"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(recorded.out, "recorded " + path + " and stopped after 4 s without closing it, as a host that crashed: its header "
                            "gives \"-1\" data records, and 'edftool repair " + path + "' can recover 4 complete data records (4 s)\n");
    // The record count is 8 ASCII characters at byte 236 of the fixed EDF header, padded with
    // spaces: "-1" and six spaces.
    EXPECT_EQ(read_file(path).substr(236, 8), "-1      ");
    EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"crashed.edf"}) << "no temporary left";

    const std::string hint = "the \"-1\" marks a recording whose host stopped before closing it: 'edftool repair " + path +
                             "' can recover its 4 complete data records (4 s)";
    const std::vector<std::vector<std::string>> commands = {
        {"info", path},
        {"annotations", path, "--json"},
        {"export", path, "-o", dir.path("x.csv")},
        {"plot", path, "-o", dir.path("x.svg")},
        {"anonymize", path, "-o", dir.path("x.edf")},
    };
    for (const std::vector<std::string>& words : commands) {
        SCOPED_TRACE(words[0]);
        process_result run = run_edftool(words);
        EXPECT_EQ(run.status, 1);
        // Commands that print their result, such as annotations --json, must leave standard output
        // empty too, so that a pipe gets no partial result.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("number of data records is \"-1\""), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(hint), std::string::npos) << run.err;
    }
    // Outside the loop because check gives its verdict on standard output, not standard error.
    process_result check = run_edftool({"check", path});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(hint), std::string::npos) << check.out;

    process_result repaired = run_edftool({"repair", path, "-o", dir.path("whole.edf")});
    ASSERT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(run_edftool({"check", dir.path("whole.edf")}).status, 0);

    // Equal values test the boundary: 10 of 10 is already too late.
    process_result too_late = run_edftool({"record", dir.path("late.edf"), "--seconds", "10", "--crash-after", "10"});
    EXPECT_EQ(too_late.status, 2);
    EXPECT_NE(too_late.err.find("--crash-after 10 must be shorter than --seconds 10"), std::string::npos) << too_late.err;
}

}  // namespace
