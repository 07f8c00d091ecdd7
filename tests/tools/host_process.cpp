/*
 * Runs the recorder host as a child process and ends it in one of two ways. Both ways build the
 * same argument words and start the child with a pipe on its standard input and one on its
 * standard output. To kill it, the parent first waits for the host's report line, then sends
 * SIGKILL and reaps it. To let it close its file, the parent adds a word and waits for exit status
 * 0.
 */
#include "tools/host_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The order is the one the host's main reads by position. A default plan gives "edf", "3", "1000",
// "0" after the path.
std::vector<std::string> host_arguments(const std::string& path, const host_plan& plan)
{
    return {RECORDING_HOST_PATH, path, plan.bdf ? "bdf" : "edf", std::to_string(plan.channels),
            std::to_string(plan.rate), std::to_string(plan.frames)};
}

// Starts the host with pipes on its standard input and output; returns its pid.
pid_t start_host(std::vector<std::string> words, int64_t file_size_limit, int* to_host, int* from_host)
{
    // The pointers lead into words, a copy owned by this function, so they stay valid until execv.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // If the child kept in[1], it would hold its own standard input open and never see its
        // end.
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        // Set after the fork, so the limit binds the host and not the test; it survives execv, as
        // does the ignored signal.
        if (file_size_limit >= 0) {
            rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails; the host carries on
        }
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output inherited from the test process.
        _exit(127);
    }
    // With out[1] still open here, read_line would block forever on a host that died without a
    // report.
    close(in[0]), close(out[1]);
    *to_host = in[1];
    *from_host = out[0];
    return pid;
}

// The host's report: the frames it handed over, or "" when it ended without one.
std::string read_line(int descriptor)
{
    std::string line;
    char c = 0;
    while (read(descriptor, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace

void record_and_kill(const std::string& path, const host_plan& plan)
{
    int to_host = -1, from_host = -1;
    pid_t pid = start_host(host_arguments(path, plan), plan.file_size_limit, &to_host, &from_host);
    ASSERT_GT(pid, 0) << "cannot start " << RECORDING_HOST_PATH;
    std::string report = read_line(from_host);
    // to_host is still open, so the host is waiting in read; closing it earlier could let it exit
    // by itself with status 3.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(to_host), close(from_host);
    EXPECT_EQ(report, std::to_string(plan.frames)) << "the host did not hand over all its frames";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "host status " << status;
}

void record_and_close(const std::string& path, const host_plan& plan)
{
    std::vector<std::string> words = host_arguments(path, plan);
    words.push_back("close");
    int to_host = -1, from_host = -1;
    // The plan's file_size_limit is not applied here: -1 means no limit.
    pid_t pid = start_host(words, -1, &to_host, &from_host);
    ASSERT_GT(pid, 0) << "cannot start " << RECORDING_HOST_PATH;
    close(to_host);
    int status = 0;
    waitpid(pid, &status, 0);
    close(from_host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "host status " << status;
}
