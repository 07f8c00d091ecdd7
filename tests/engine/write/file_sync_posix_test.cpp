// Completed records are forced onto the device about once a second and at close, not after
// every record: seen in a system-call trace (strace) of a writer of the engine's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/written_file.h"

namespace {

constexpr const char* strace_path = "/usr/bin/strace";

struct traced_run {
    int status = -1;
    int syncs_before_close = 0;  // fdatasync or fsync before the writer said "closing"
    int syncs_at_close = 0;      // and after it
    int record_writes = 0;       // writes to the recording before "closing"
};

// Runs the writer under strace and counts what the trace shows.
traced_run trace_writer(const std::string& path, int records, int pause_ms)
{
    scratch_path log("trace.log");
    const std::vector<std::string> words = {strace_path, "-f", "-qq", "-e", "trace=write,fdatasync,fsync", "-o",
                                            log.str(), SYNC_TRACE_WRITER, path, std::to_string(records),
                                            std::to_string(pause_ms)};
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    traced_run run;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak checker cannot run under a tracer
        const int quiet = open("/dev/null", O_WRONLY);  // "closing" is for the trace, not the test's output
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(file_bytes(log.str()));
    bool closing = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("write(1, \"closing") != std::string::npos) closing = true;
        const bool sync = line.find("fdatasync(") != std::string::npos || line.find("fsync(") != std::string::npos;
        if (sync) ++(closing ? run.syncs_at_close : run.syncs_before_close);
        if (!closing && line.find(" write(") != std::string::npos && line.find("write(1,") == std::string::npos) ++run.record_writes;
    }
    return run;
}

class FileSync : public testing::Test {
protected:
    void SetUp() override
    {
        if (access(strace_path, X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/test.sh installs it)";
    }
};

TEST_F(FileSync, ARecordingOverSeveralSecondsSyncsAboutOnceASecondAndAtClose)
{
    scratch_path path("slow.edf");
    const traced_run run = trace_writer(path.str(), 8, 350);  // 2.8 s
    ASSERT_EQ(run.status, 0) << "the writer failed under strace";
    EXPECT_GE(run.syncs_before_close, 2);
    EXPECT_LT(run.syncs_before_close, 8);  // not after every record
    EXPECT_GE(run.syncs_at_close, 1);
}

TEST_F(FileSync, AFastRecordingDoesNotSyncPerRecord)
{
    scratch_path path("fast.edf");
    const traced_run run = trace_writer(path.str(), 500, 0);
    ASSERT_EQ(run.status, 0) << "the writer failed under strace";
    EXPECT_GE(run.record_writes, 500);  // each record is flushed: the trace does see them
    EXPECT_LE(run.syncs_before_close, 1);
    EXPECT_GE(run.syncs_at_close, 1);
}

}  // namespace
