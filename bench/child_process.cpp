/*
 * Starts the measuring program with its standard output on a pipe, collects what it prints and
 * turns it into numbers by key. native_child and wine_child only build the command words;
 * run_child appends the arguments to them, and median_peak_kib repeats that. A failed pipe, spawn
 * or exit status leaves the report's ok false, which value() turns into -1, so callers need only
 * test the sign.
 */
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "timing.h"

extern char** environ;

namespace bench {

namespace {

std::string own_directory()
{
    char self[4096];
    // readlink writes no NUL, so one byte of the buffer is held back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ".";
    self[length] = '\0';
    const std::string path = self;
    return path.substr(0, path.rfind('/'));
}

}  // namespace

child_program native_child() { return {"Linux", {own_directory() + "/tqedf_bench_child"}}; }

child_program wine_child(const std::string& exe) { return {"Wine", {TQEDF_WINE_RUN, exe}}; }

double child_report::value(const std::string& key) const
{
    const auto found = values.find(key);
    return ok && found != values.end() ? found->second : -1;
}

child_report run_child(const child_program& program, const std::vector<std::string>& arguments)
{
    // A process of its own, spawned afresh: a fork would count this program's pages too.
    std::vector<std::string> words = program.command;
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which must not change or go away before the spawn.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    child_report report;
    int out[2];
    if (pipe(out) != 0) return report;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or read would never see the end of the child's
    // output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return report;
    }
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    // Waited for only once the pipe is drained: a child with more output than the pipe holds would
    // block, and both would wait for ever.
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return report;
    // Lines that are not "key number" (a message of the library, say) are passed over.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        char key[64];
        double value = 0;
        if (std::sscanf(line.c_str(), "%63s %lf", key, &value) == 2) report.values[key] = value;
    }
    report.ok = true;
    return report;
}

int64_t median_peak_kib(const child_program& program, const std::vector<std::string>& arguments, int runs)
{
    std::vector<double> peaks;
    for (int r = 0; r < runs; ++r) {
        const double peak = run_child(program, arguments).value("peak_kib");
        if (peak < 0) return -1;
        peaks.push_back(peak);
    }
    return static_cast<int64_t>(median(peaks));
}

}  // namespace bench
