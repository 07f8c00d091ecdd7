/*
 * Runs a program in a child process with its output sent to files in a scratch directory, and
 * reads them back when it has ended. Files rather than pipes keep the child from blocking on
 * output that nobody reads yet. run_edftool goes through run_program to a running_program and its
 * wait; a test that must signal the child holds the object itself. pid_ is positive while there is
 * a child to kill or reap and -1 after wait, so wait is for one call only. The file helpers below
 * serve both this capture and the tests.
 */
#include "tools/tool_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Far beyond what any command of the suite needs; only a hang gets there.
constexpr auto hang_time = std::chrono::seconds(120);

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void exec_child(char* const* argv, const char* out_path, const char* err_path, const run_limits& limits)
{
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream buffers copied from the test process, whose pending
    // output would otherwise appear twice. The parent sees a program that could not be started as
    // status 127.
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (limits.file_size >= 0) {
        // The hard limit is lowered with the soft one, so that an ordinary process cannot raise it
        // again. The captured output files fall under it too.
        rlimit limit{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv);
    _exit(127);
}

}  // namespace

running_program::running_program(const std::string& program, const std::vector<std::string>& arguments,
                                 const run_limits& limits)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Built before the fork, since allocating in the child could hang if another thread held the
    // heap's lock. The pointers lead into words, which must not change before the exec.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string out_path = capture_.path("out"), err_path = capture_.path("err");
    pid_ = fork();
    if (pid_ == 0) exec_child(argv.data(), out_path.c_str(), err_path.c_str(), limits);
    if (pid_ < 0) throw std::runtime_error("cannot start " + program);
}

running_program::~running_program()
{
    // Without this test, a pid_ of -1 would make kill signal every process the user may signal.
    // The child is reaped before capture_ is removed.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

// May end in the middle of a line, and lacks what the program still holds in its own buffers.
std::string running_program::output_so_far() const { return read_file(capture_.path("out")); }

process_result running_program::wait()
{
    int wait_status = 0;
    const auto deadline = std::chrono::steady_clock::now() + hang_time;
    pid_t ended = 0;
    // WNOHANG returns 0 while the child runs, which lets the loop watch the deadline as well.
    while ((ended = waitpid(pid_, &wait_status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ended == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &wait_status, 0);
    }
    // Once reaped, the number may pass to another process, which the destructor must not kill.
    pid_ = -1;
    // An exit with 2 gives 2; an end by SIGKILL (9) gives 137.
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {status, read_file(capture_.path("out")), read_file(capture_.path("err"))};
}

process_result run_program(const std::string& program, const std::vector<std::string>& arguments, const run_limits& limits)
{
    // The temporary lives until the result is built, so its captured files are still there to
    // read.
    return running_program(program, arguments, limits).wait();
}

process_result run_edftool(const std::vector<std::string>& arguments, const run_limits& limits)
{
    return run_program(EDFTOOL_PATH, arguments, limits);
}

scratch_dir::scratch_dir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "edftool-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place and creates the directory under a name not yet taken.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
    root_ = pattern;
}

scratch_dir::~scratch_dir()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened reads as an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    // The stream closes at the end of the statement, so a program started next finds the bytes
    // written.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> names_in(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string entry_state(const std::string& path)
{
    struct stat info {};
    // lstat describes a link itself, so a link to nothing is not taken for a missing entry.
    if (lstat(path.c_str(), &info) != 0) return "missing";
    std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_rdev) + " ";
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length > 0) state.append(target, static_cast<size_t>(length));
    } else if (S_ISREG(info.st_mode)) {
        // Its size and a digest of its bytes, so that a difference prints in a line.
        const std::string bytes = read_file(path);
        // std::hash need only agree within one run of the test program, so digests are not for
        // storing as expected values.
        state += std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
    } else if (S_ISDIR(info.st_mode)) {
        for (const std::string& name : names_in(path)) state += name + "/";
    }
    return state;
}

}  // namespace

std::string folder_state(const std::string& folder)
{
    std::string state;
    // Times are left out: a file rewritten with the same bytes gives the same state. Changes
    // inside the files of a subdirectory do not show either.
    for (const std::string& name : names_in(folder)) state += name + ": " + entry_state(folder + "/" + name) + "\n";
    return state;
}
