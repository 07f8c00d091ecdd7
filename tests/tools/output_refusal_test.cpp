// edftool writes into or over nothing that was there: a device (of the kind of /dev/full, made
// in the test's folder), a FIFO, a directory, a socket, a symbolic link or an existing
// recording, as the output of every command that writes a file, with and without --force. Only
// an existing regular file is replaced, with --force, and only by the complete new one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/host_process.h"
#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

struct inputs {
    std::string recording;    // a closed recording
    std::string interrupted;  // one whose host was killed, for repair
};

struct writing_command {
    const char* name;
    std::vector<std::string> (*arguments)(const inputs& in, const std::string& out);
};

const writing_command writing_commands[] = {
    {"record", [](const inputs&, const std::string& out) { return std::vector<std::string>{"record", out, "--seconds", "2", "--channels", "2"}; }},
    {"export", [](const inputs& in, const std::string& out) { return std::vector<std::string>{"export", in.recording, "-o", out}; }},
    {"plot", [](const inputs& in, const std::string& out) { return std::vector<std::string>{"plot", in.recording, "-o", out}; }},
    {"repair", [](const inputs& in, const std::string& out) { return std::vector<std::string>{"repair", in.interrupted, "-o", out}; }},
};

std::string failure(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// Each makes the output at `out` (beside it, in the same folder, what it needs) and returns ""
// or why it cannot be made on this machine.
struct output_kind {
    const char* name;
    std::string (*make)(const std::string& out, const inputs& in);
    const char* refusal;  // a piece of the one line that refuses it
    bool replaced_with_force;
};

const output_kind output_kinds[] = {
    {"device", [](const std::string& out, const inputs&) {
         // The null-and-full device's numbers: writes to it fail with "No space left on device".
         return mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? "" : failure("mknod (root may make device nodes)");
     }, "is a character device, not a regular file", false},
    {"fifo", [](const std::string& out, const inputs&) { return mkfifo(out.c_str(), 0600) == 0 ? "" : failure("mkfifo"); },
     "is a FIFO (named pipe), not a regular file", false},
    {"directory", [](const std::string& out, const inputs&) {
         if (mkdir(out.c_str(), 0700) != 0) return failure("mkdir");
         write_file(out + "/inside", "kept");
         return std::string();
     }, "is a directory, not a regular file", false},
    {"socket", [](const std::string& out, const inputs&) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (out.size() >= sizeof address.sun_path) return std::string("the socket's path is too long");
         std::memcpy(address.sun_path, out.c_str(), out.size() + 1);
         const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = listening >= 0 && bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         std::string why = bound ? "" : failure("bind");
         if (listening >= 0) close(listening);  // the node stays
         return why;
     }, "is a socket, not a regular file", false},
    {"symbolic_link", [](const std::string& out, const inputs& in) {
         const std::string linked = out + "-linked.edf";
         write_file(linked, read_file(in.recording));
         return symlink(linked.c_str(), out.c_str()) == 0 ? "" : failure("symlink");
     }, "is a symbolic link", false},
    {"recording", [](const std::string& out, const inputs& in) {
         write_file(out, read_file(in.recording));
         if (chmod(out.c_str(), 0640) != 0) return failure("chmod");
         return link(out.c_str(), (out + "-old").c_str()) == 0 ? "" : failure("link");  // to see the old bytes
     }, "exists already; name a new file, or add --force", true},
};

class OutputRefusal : public ::testing::TestWithParam<output_kind> {};

TEST_P(OutputRefusal, EveryWritingCommandLeavesItAsItWas)
{
    const output_kind& kind = GetParam();
    scratch_dir dir;
    inputs in{dir.path("in.edf"), dir.path("interrupted.edf")};
    record_demo(in.recording, {"--seconds", "3", "--channels", "2"});
    host_plan plan;
    plan.frames = 3500;
    record_and_kill(in.interrupted, plan);
    const std::string recording = read_file(in.recording), interrupted = read_file(in.interrupted);

    int run = 0;
    for (const writing_command& command : writing_commands) {
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(command.name) + (force ? " --force" : ""));
            const std::string folder = dir.path("run" + std::to_string(++run));
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            const std::string out = folder + "/out";
            const std::string why_not = kind.make(out, in);
            if (!why_not.empty()) GTEST_SKIP() << "cannot make the " << kind.name << " here: " << why_not;
            const std::string before = folder_state(folder);

            std::vector<std::string> arguments = command.arguments(in, out);
            if (force) arguments.push_back("--force");
            process_result result = run_edftool(arguments);

            if (force && kind.replaced_with_force) {
                // Replaced by the complete new file, never written into: the old one is whole.
                EXPECT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(names_in(folder), (std::vector<std::string>{"out", "out-old"}));
                EXPECT_EQ(read_file(out + "-old"), recording);
                EXPECT_NE(read_file(out), recording);
                struct stat info {};
                ASSERT_EQ(stat(out.c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 0777, 0640u) << "the permissions of the file it replaced";
                continue;
            }
            EXPECT_TRUE(result.status == 1 || result.status == 2) << result.status << " " << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
            EXPECT_EQ(result.err.rfind("edftool: " + out + " ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(kind.refusal), std::string::npos) << result.err;
            EXPECT_EQ(folder_state(folder), before);
        }
    }
    EXPECT_EQ(read_file(in.recording), recording);
    EXPECT_EQ(read_file(in.interrupted), interrupted);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputRefusal, ::testing::ValuesIn(output_kinds),
                         [](const ::testing::TestParamInfo<output_kind>& kind) { return std::string(kind.param.name); });

// A few more outputs that must never be written: the input itself in any spelling, standard
// output for a command that writes a recording, a path whose folder is missing, no path.
TEST(OutputRefusal, TheInputStandardOutputAndAMissingFolder)
{
    scratch_dir dir;
    const std::string recording = dir.path("in.edf");
    record_demo(recording, {"--seconds", "2", "--channels", "2"});
    host_plan plan;
    plan.frames = 2500;
    record_and_kill(dir.path("interrupted.edf"), plan);
    ASSERT_EQ(link(recording.c_str(), dir.path("hard.edf").c_str()), 0);
    const std::string before = folder_state(dir.path(""));

    struct refused_case {
        std::vector<std::string> arguments;  // "@" stands for the scratch directory
        const char* says;
    };
    const std::vector<refused_case> cases = {
        {{"export", "@/in.edf", "-o", "@/./in.edf", "--force"}, "is the recording being read"},
        {{"plot", "@/in.edf", "-o", "@/hard.edf", "--force"}, "is the recording being read"},
        {{"repair", "@/interrupted.edf", "-o", "@/interrupted.edf", "--force"}, "is the recording being read"},
        {{"record", "-"}, "not standard output"},
        {{"repair", "@/interrupted.edf", "-o", "-"}, "not standard output"},
        {{"export", "@/in.edf", "-o", "@/missing/x.csv"}, "cannot create"},
        {{"record", "@/missing/x.edf"}, "cannot create"},
        {{"export", "@/in.edf", "-o", ""}, "needs a file name"},
        {{"repair", "@/interrupted.edf", "--force"}, "--force requires --output"},
    };
    for (const refused_case& c : cases) {
        std::vector<std::string> arguments;
        for (std::string a : c.arguments) arguments.push_back(a[0] == '@' ? dir.path(a.substr(2)) : a);
        process_result result = run_edftool(arguments);
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        EXPECT_TRUE(result.status == 1 || result.status == 2) << result.status;
        EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(folder_state(dir.path("")), before);
    }
}

}  // namespace
