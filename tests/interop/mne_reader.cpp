/*
 * Runs a small Python program in a child process and turns its printed facts into an
 * mne_recording. The path travels to Python as a shell-quoted argument; the answer comes back on
 * standard output, one fact per line, and is split at tabs and stored by the word each line starts
 * with. Texts cross as Python reprs, which escape tabs and newlines, so neither can break the line
 * format.
 */
#include "interop/mne_reader.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace interop {

namespace {

constexpr const char* python = "/usr/bin/python3";

// Prints one line per fact, tab-separated, texts as Python escapes them. MNE scales channels in
// volts to V; the factor is undone so that values compare with the file's own units.
constexpr const char* script = R"(
import sys, warnings
warnings.simplefilter("ignore")
try:
    import mne
except Exception:
    print("unavailable"); sys.exit(0)
try:
    path = sys.argv[1]
    read = mne.io.read_raw_bdf if path.lower().endswith(".bdf") else mne.io.read_raw_edf
    raw = read(path, preload=True, verbose="error")
except Exception as error:
    print("refused\t" + repr(str(error))); sys.exit(0)
scale = {"V": 1.0, "mV": 1e-3, "uV": 1e-6, "\u00b5V": 1e-6, "nV": 1e-9}
units = getattr(raw, "_orig_units", {})
print("rate\t%r" % raw.info["sfreq"])
data = raw.get_data()
for name, row in zip(raw.ch_names, data):
    factor = scale.get(units.get(name, ""), 1.0)
    print("channel\t" + repr(name) + "\t" + " ".join(repr(v / factor) for v in row))
for a in raw.annotations:
    print("annotation\t%r\t%r\t%s" % (a["onset"], a["duration"], repr(a["description"])))
)";

// The inverse of Python's repr for the plain strings MNE gives back.
std::string unquoted(const std::string& text)
{
    // Too short to hold both quotes, so there is nothing to strip.
    if (text.size() < 2) return text;
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        // The bound keeps the closing quote from being taken as the escaped character.
        if (text[i] == '\\' && i + 2 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An empty line gives no parts, and an empty field at the end is dropped: "a\t" gives one part.
// Callers therefore check the size before they index.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Inside single quotes the shell leaves newlines, backslashes and double quotes alone, so the
// script reaches Python unchanged. A single quote has to close, escape and reopen: a'b becomes
// 'a'\''b'.
std::string quoted_for_shell(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string run_script(const std::string& path)
{
    const std::string command = std::string(python) + " -c " + quoted_for_shell(script) + " " + quoted_for_shell(path) + " 2>/dev/null";
    // The deleter closes the pipe and waits for the child on every way out, also when append
    // throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // Null means that no child could be started; a missing interpreter shows up as empty output
    // instead.
    if (!pipe) throw std::runtime_error("cannot run " + std::string(python));
    std::string output;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
    return output;
}

}  // namespace

mne_recording mne_read(const std::string& path)
{
    mne_recording out;
    std::istringstream lines(run_script(path));
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> parts = split(line, '\t');
        if (parts.empty()) continue;
        // Any line proves that Python ran; with no output at all the default of false stands.
        out.available = true;
        if (parts[0] == "unavailable") {
            out.available = false;
        } else if (parts[0] == "refused" && parts.size() > 1) {
            out.error = unquoted(parts[1]);
        } else if (parts[0] == "rate" && parts.size() > 1) {
            // The script prints the rate only after the file was read, so this line marks success.
            out.opened = true;
            out.sample_rate = std::stod(parts[1]);
        } else if (parts[0] == "channel" && parts.size() > 2) {
            // Label and samples are added together, so one index serves both lists.
            out.labels.push_back(unquoted(parts[1]));
            std::vector<double> values;
            for (const std::string& value : split(parts[2], ' ')) values.push_back(std::stod(value));
            out.samples.push_back(std::move(values));
        } else if (parts[0] == "annotation" && parts.size() > 3) {
            out.annotations.push_back({std::stod(parts[1]), std::stod(parts[2]), unquoted(parts[3])});
        }
    }
    return out;
}

}  // namespace interop
