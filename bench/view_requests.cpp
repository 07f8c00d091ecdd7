// edftool view on the 24 h recording, as a browser uses it: the time from starting the viewer to
// the first view answered (the open, the summary of every signal, the page's first questions),
// zooms and pans answered at 2,000 px, and the viewer's peak memory; beside one sequential read
// of the file and its size.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "measures.h"
#include "raw_read.h"
#include "timing.h"

// POSIX leaves this declaration to the program. Handing it to posix_spawn gives the viewer this
// process's environment.
extern char** environ;

namespace bench {

namespace {

constexpr int view_width = 2000;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct view_session {
    double first_view = -1;        // from the start of the viewer to the first view answered
    std::vector<double> requests;  // each zoom or pan: its view and its markers
    int64_t peak_kib = -1;
};

// VmHWM is the peak resident memory, as in "VmHWM:   51200 kB": atoll starts after the six
// characters of the name, skips the blanks and stops at the unit. Ask while the process still
// runs; without such a line the result is -1.
int64_t peak_kib_of(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

// The page's questions for one stretch: what to draw, and the markers on it.
bool ask_view(httplib::Client& client, const std::string& base, double from, double to)
{
    // std::to_string writes six decimals, so a whole day reads from=0.000000&to=86400.000000.
    const std::string range = "from=" + std::to_string(from) + "&to=" + std::to_string(to);
    httplib::Result view = client.Get(base + "api/view?" + range + "&width=" + std::to_string(view_width));
    httplib::Result markers = client.Get(base + "api/annotations?" + range + "&limit=300&spread=1");
    // A Result without an answer tests false, so the status is looked at only when there is one.
    return view && view->status == 200 && markers && markers->status == 200;
}

view_session run_session(const std::string& path, double length)
{
    view_session session;
    int out[2];
    if (pipe(out) != 0) return session;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words{TQEDF_EDFTOOL, "view", path, "--no-browser"};
    // The pointers refer into `words`, which must stay unchanged until the spawn; the null pointer
    // ends the list.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn returns an error number, not -1, so anything but 0 means that no viewer runs.
    const int spawned = posix_spawn(&pid, TQEDF_EDFTOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end left open, fgets would wait forever for a viewer that ended
    // without printing its address.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return session;
    }
    // The stream owns the descriptor from here on, so fclose closes both.
    std::FILE* printed = fdopen(out[0], "r");
    // Group 1 is the port, group 2 the path with its slashes at both ends, so that "api/..." can
    // be appended directly.
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)(/[0-9a-f]{32}/))");
    std::smatch found;  // refers into `text`
    std::string text;
    char line[512];
    bool ready = false;
    // `ready` is tested before the next fgets, so `text` keeps the matching line and `found` stays
    // valid.
    while (!ready && std::fgets(line, sizeof line, printed) != nullptr) {
        text = line;
        ready = std::regex_search(text, found, address);
    }
    if (ready) {
        httplib::Client client("127.0.0.1", std::stoi(found[1]));
        const std::string base = found[2];
        httplib::Result recording = client.Get(base + "api/recording");
        if (recording && recording->status == 200 && ask_view(client, base, 0, length)) {
            session.first_view = seconds_since(start);
            // Zooms from the whole day to a second, each at a few places, then pans of a tenth.
            for (double span : {length, 3600.0, 600.0, 60.0, 10.0, 1.0}) {
                // A recording shorter than the span is shown whole: at 300 s, the spans 3600 and
                // 600 both become 300.
                span = std::min(span, length);
                for (int place = 0; place < 5; ++place) {
                    // Five places spread from the start to the end: a span of 3600 in 86400 s
                    // begins at 0, 20700, 41400, 62100 and 82800. The full length begins at 0 each
                    // time.
                    double from = (length - span) * place / 4;
                    const auto asked = std::chrono::steady_clock::now();
                    if (!ask_view(client, base, from, from + span)) return session;
                    session.requests.push_back(seconds_since(asked));
                    // At the last place the pan runs a tenth of the span past the end: 82800 + 360
                    // asks up to 86760 of 86400 s.
                    from += span / 10;
                    const auto panned = std::chrono::steady_clock::now();
                    if (!ask_view(client, base, from, from + span)) return session;
                    session.requests.push_back(seconds_since(panned));
                }
            }
        }
        // Read before the signal below, while the viewer still has its memory.
        session.peak_kib = peak_kib_of(pid);
    }
    kill(pid, SIGTERM);  // not SIGINT: a shell's background job ignores it, and so would the viewer
    // Collects the ended viewer; the pipe is closed only afterwards, so a last line it prints
    // still finds a reader.
    waitpid(pid, nullptr, 0);
    std::fclose(printed);
    return session;
}

}  // namespace

void measure_views(const bench_plan& plan, std::vector<result_row>* rows)
{
    const recording_spec spec = plan.edf();
    const std::string path = recording_file(plan, spec);
    const std::string name = "view EDF+ " + size_text(spec.file_bytes());
    const auto length = static_cast<double>(spec.seconds);
    std::vector<double> first, slowest, typical, reads;
    std::vector<double> peaks;
    for (int r = 0; r < plan.repetitions && !path.empty(); ++r) {
        reads.push_back(sequential_read(path));
        view_session s = run_session(path, length);
        if (s.first_view < 0 || s.requests.empty()) {
            // The -1 reaches the minimum taken below, so one failed session fails all three rows;
            // further repetitions would be wasted.
            first.push_back(-1);
            break;
        }
        first.push_back(s.first_view);
        slowest.push_back(*std::max_element(s.requests.begin(), s.requests.end()));
        typical.push_back(median(s.requests));
        peaks.push_back(static_cast<double>(s.peak_kib));
    }
    // An empty list must be ruled out before min_element is dereferenced; a plan of no repetitions
    // ends up there.
    const bool failed = path.empty() || first.empty() || *std::min_element(first.begin(), first.end()) < 0;
    const double read = failed ? -1 : median(reads);
    const std::string viewer = "edftool view --no-browser: started, then asked as the page asks (the recording, a view at 2000 px, its markers)";
    const std::string once = "one sequential read of the file (fread of 1 MiB)";

    result_row start = make_row(name + ": first view", viewer + "; timed to the first view answered", once,
                                failed ? -1 : median(first), read, ratio_kind::time, 0);
    start.has_target = true;
    start.library_limit = 1.0;
    start.note = "the open, the annotation scan and the min/max summary of every signal come before the first answer";
    rows->push_back(start);

    result_row moves = make_row(name + ": zoom or pan at 2000 px, slowest", viewer + "; the slowest of 60 zooms (24 h to 1 s) and pans",
                                once, failed ? -1 : median(slowest), read, ratio_kind::time, 0);
    moves.has_target = true;
    moves.library_limit = 0.05;
    // Seconds to milliseconds, cut to five characters and not rounded: 0.01234567 becomes
    // "12.345670" and then "12.34".
    moves.note = failed ? "" : "their median " + std::to_string(median(typical) * 1000).substr(0, 5) + " ms";
    rows->push_back(moves);

    // The file's bytes are divided by 1024 to match the KiB of VmHWM.
    result_row memory = make_row(name + ": peak memory", "VmHWM of the viewer after those requests", "the file's size",
                                 failed ? -1 : median(peaks), static_cast<double>(spec.file_bytes()) / 1024, ratio_kind::memory, 0.25);
    rows->push_back(memory);
}

}  // namespace bench
