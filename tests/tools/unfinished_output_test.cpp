// A command that cannot finish its output leaves nothing half-made: a disk that fills up late
// in the work, Ctrl-C or SIGTERM part-way. What it was to replace and what it read stay as
// they were, and nothing it made stays behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tools/host_process.h"
#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

struct full_disk_case {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the scratch directory
    int64_t limit;                       // no file of the command grows beyond this
    const char* says;                    // a piece of its one line
};

std::vector<std::string> in_folder(const scratch_dir& dir, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    for (const std::string& a : arguments) words.push_back(a[0] == '@' ? dir.path(a.substr(2)) : a);
    return words;
}

TEST(UnfinishedOutput, ADiskThatFillsUpLeavesNothingHalfMade)
{
    scratch_dir dir;
    record_demo(dir.path("in.edf"), {"--seconds", "20", "--channels", "4"});
    write_file(dir.path("old.csv"), "time (s),kept\n");
    // Three complete records and an incomplete one: the repaired file is 2,000 bytes shorter
    // than the original, so a limit between the two lets the repaired file through and stops
    // the backup of the original.
    host_plan plan;
    plan.frames = 3500;
    record_and_kill(dir.path("cut.edf"), plan);
    write_file(dir.path("cut.edf"), read_file(dir.path("cut.edf")) + std::string(2000, 'x'));
    const int64_t repaired = 256 * 5 + 3 * (3 * 1000 * 2 + 114);

    const std::vector<full_disk_case> cases = {
        {"export", {"export", "@/in.edf", "-o", "@/out.csv"}, 64 << 10, "out.csv failed: File too large"},
        {"export_over_a_file", {"export", "@/in.edf", "-o", "@/old.csv", "--force"}, 64 << 10, "old.csv failed: File too large"},
        {"plot", {"plot", "@/in.edf", "-o", "@/out.svg"}, 16 << 10, "out.svg failed: File too large"},
        {"record", {"record", "@/out.edf", "--seconds", "20"}, 16 << 10, "out.edf"},
        {"repair_into_a_new_file", {"repair", "@/cut.edf", "-o", "@/out.edf"}, 8 << 10, "out.edf failed: File too large"},
        {"repair_in_place", {"repair", "@/cut.edf"}, 8 << 10, "cut.edf failed: File too large"},
        {"repair_in_place_backup", {"repair", "@/cut.edf"}, repaired + 1000, "cut.edf.bak failed: File too large"},
    };
    const std::string before = folder_state(dir.path(""));
    for (const full_disk_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_limits limits;
        limits.file_size = c.limit;
        process_result result = run_edftool(in_folder(dir, c.arguments), limits);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(folder_state(dir.path("")), before);
    }
}

// Waits until the command has begun its output: a temporary file beside where it goes.
bool output_begun(const std::string& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : names_in(folder))
            if (name.find(".edftool-") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(UnfinishedOutput, CtrlCOrSigtermPartWayRemovesThePartialOutput)
{
    scratch_dir dir;
    write_long_file(dir.path("long.edf"), 1000);  // 16 MB: minutes of work for plot and export
    write_file(dir.path("old.csv"), "time (s),kept\n");
    const std::vector<std::vector<std::string>> commands = {
        {"export", "@/long.edf", "-o", "@/out.csv"},
        {"export", "@/long.edf", "-o", "@/old.csv", "--force"},
        {"plot", "@/long.edf", "-o", "@/out.svg"},
        {"record", "@/out.edf", "--seconds", "86400", "--rate", "1000", "--channels", "8"},
    };
    const std::string before = folder_state(dir.path(""));
    for (const std::vector<std::string>& command : commands) {
        for (int signal_number : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(command[0] + " " + command.back() + ", signal " + std::to_string(signal_number));
            running_program tool(EDFTOOL_PATH, in_folder(dir, command));
            ASSERT_TRUE(output_begun(dir.path(""))) << "no temporary output appeared";
            kill(tool.pid(), signal_number);
            process_result result = tool.wait();
            EXPECT_EQ(result.status, 128 + signal_number) << "it ended as the signal asks" << result.err;
            EXPECT_EQ(folder_state(dir.path("")), before);
        }
    }
}

}  // namespace
