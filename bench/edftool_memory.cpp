// edftool on a recording of 3 million annotations: the peak memory of annotations (as a table,
// CSV and JSON) and of plot, each run as a process of its own, against edftool check of the same
// file, which only opens it and so holds the reader's list of annotations. Written as they are
// fetched, the annotations cost the output next to nothing beyond that list; plot draws them as
// a density band, so its picture is no larger than for a thousand annotations.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "measures.h"

extern char** environ;

namespace bench {

namespace {

// What the output may add to the open's peak: stdio's buffers, a line, the band's columns.
constexpr double output_slack_kib = 4096;
// The picture may grow with the file's length (more pixel columns used), not with the count.
constexpr double svg_growth_limit = 1.5;

// The path of this program, which measures a peak as the launcher below.
std::string own_path()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "";
    self[length] = '\0';
    return self;
}

// The peak resident memory, in KiB, of edftool run with `arguments` to its end, its standard
// output into `output`; -1 when it fails. It is started by this program afresh as its launcher
// (run_measuring_launcher): the largest resident size that wait4 reports counts from the memory a
// process was forked from, and a launcher just started holds a few MiB where this one may hold
// hundreds.
int64_t edftool_peak_kib(const std::vector<std::string>& arguments, const std::string& output)
{
    const std::string peak_file = output + ".peak";
    std::vector<std::string> words{own_path(), "--peak-of", peak_file, TQEDF_EDFTOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::FILE* in = std::fopen(peak_file.c_str(), "r");
    long long kib = -1;
    if (in == nullptr) return -1;
    if (std::fscanf(in, "%lld", &kib) != 1) kib = -1;
    std::fclose(in);
    std::remove(peak_file.c_str());
    return kib;
}

int64_t median_edftool_peak_kib(const std::vector<std::string>& arguments, const std::string& output, int runs)
{
    std::vector<int64_t> peaks;
    for (int i = 0; i < runs; ++i) {
        const int64_t peak = edftool_peak_kib(arguments, output);
        if (peak < 0) return -1;
        peaks.push_back(peak);
    }
    std::sort(peaks.begin(), peaks.end());
    return peaks[peaks.size() / 2];
}

int64_t file_size(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

int run_measuring_launcher(const char* peak_file, char** program)
{
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execv(program[0], program);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    std::FILE* out = std::fopen(peak_file, "w");
    if (out == nullptr || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(out) != 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void measure_edftool_memory(const bench_plan& plan, std::vector<result_row>* rows)
{
    const int64_t count = plan.smoke ? 1000 : 3000000, few = 1000;
    const recording_spec spec = plan.dense(count);
    const std::string path = recording_file(plan, spec), few_path = recording_file(plan, plan.dense(few));
    const std::string output = plan.data_directory + "/edftool-output", svg = plan.data_directory + "/edftool-plot.svg";
    const std::string what = std::to_string(count) + " annotations, EDF+ " + size_text(spec.file_bytes());
    const int runs = plan.smoke ? 1 : 3;

    const double open_peak = static_cast<double>(path.empty() ? -1 : median_edftool_peak_kib({"check", path}, output, runs));
    const std::vector<std::vector<std::string>> commands = {
        {"annotations"}, {"annotations", "--csv"}, {"annotations", "--json"}, {"plot", "-o", svg, "--force"}};
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> arguments{command[0], path};
        arguments.insert(arguments.end(), command.begin() + 1, command.end());
        const double peak = static_cast<double>(path.empty() ? -1 : median_edftool_peak_kib(arguments, output, runs));
        const std::string name = command[0] == "plot" ? "edftool plot -o FILE.svg" : "edftool " + joined(command) + " > FILE";
        result_row row = make_row("peak memory, " + name + ", " + what, "peak of " + name,
                                  "edftool check of the same file: the open alone, with the reader's annotation list",
                                  peak, open_peak, ratio_kind::memory,
                                  open_peak > 0 ? (open_peak + output_slack_kib) / open_peak : 0);
        char note[160];
        std::snprintf(note, sizeof note, "%.0f KiB beyond the open; allowed: %.0f KiB for the output's buffers",
                      peak - open_peak, output_slack_kib);
        row.note = note;
        rows->push_back(row);
    }

    const std::string few_svg = plan.data_directory + "/edftool-plot-few.svg";
    const bool drawn = !path.empty() && !few_path.empty() &&
                       edftool_peak_kib({"plot", path, "-o", svg, "--force"}, output) >= 0 &&
                       edftool_peak_kib({"plot", few_path, "-o", few_svg, "--force"}, output) >= 0;
    result_row picture = make_row("SVG of edftool plot, " + std::to_string(count) + " vs " + std::to_string(few) + " annotations",
                                  "the picture of the whole file", "the same for " + std::to_string(few) + " annotations",
                                  drawn ? static_cast<double>(file_size(svg)) / 1024 : -1,
                                  drawn ? static_cast<double>(file_size(few_svg)) / 1024 : -1, ratio_kind::memory,
                                  svg_growth_limit);
    picture.note = "more than 300 annotations are a density band with their count: a bar per pixel column at most";
    rows->push_back(picture);
    std::remove(output.c_str());
    std::remove(svg.c_str());
    std::remove(few_svg.c_str());
}

}  // namespace bench
