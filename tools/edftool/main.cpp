// edftool: look into EDF, EDF+, BDF and BDF+ recordings, check them, export and plot their
// signals, and make a demo recording through the library as a recorder host would.
#include <CLI/CLI.hpp>

#include <signal.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "edftool/commands.h"
#include "edftool/interrupt_cleanup.h"
#include "edftool/tool_error.h"
#include "tqedf.h"

namespace {

constexpr int exit_failure = 1;  // a refused or missing file, a failed write
constexpr int exit_usage = 2;    // a bad option

// The tool and the library it ships with share the version of the public header.
std::string version_line()
{
    return "edftool (tqedf) " + std::to_string(TQEDF_VERSION_MAJOR) + "." + std::to_string(TQEDF_VERSION_MINOR) +
           "." + std::to_string(TQEDF_VERSION_PATCH);
}

void add_window(CLI::App& command, time_window& window, double& from, double& to)
{
    command.add_option("--from", from, "start of the stretch, in seconds from the start time");
    command.add_option("--to", to, "end of the stretch, in seconds from the start time");
    command.final_callback([&window, &from, &to, &command] {
        if (command.count("--from")) window.from = from;
        if (command.count("--to")) window.to = to;
    });
}

CLI::Option* add_force(CLI::App& command, bool& force)
{
    return command.add_flag("--force", force, "replace the output file when it exists (only a regular file, and only once the new one is complete)");
}

void add_signals(CLI::App& command, std::vector<std::string>& signals)
{
    command.add_option("--signals", signals, "signals by label or number (1 = first), comma-separated")
        ->delimiter(',');
}

int run(int argc, char** argv)
{
    CLI::App app{"Look into EDF, EDF+, BDF and BDF+ recordings, and make a demo recording.", "edftool"};
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", version_line(), "the version of edftool and of the library");
    app.fallthrough(false);
    app.footer("Times are seconds from the start time in the header, as annotation onsets are. export writes a row\n"
               "per sample instant of the union of the signals' sample times; a signal without a sample at that\n"
               "instant leaves its cell empty.");

    info_options info;
    CLI::App* info_command = app.add_subcommand("info", "what a recording holds: type, start, length, signals");
    info_command->add_option("FILE", info.file, "the recording")->required();
    info_command->add_flag("--json", info.json, "one JSON object, for machines");

    annotations_options annotations;
    CLI::App* annotations_command = app.add_subcommand("annotations", "onset, duration and text of each annotation");
    annotations_command->add_option("FILE", annotations.file, "the recording")->required();
    CLI::Option* json_flag = annotations_command->add_flag("--json", annotations.json, "a JSON array");
    annotations_command->add_flag("--csv", annotations.csv, "CSV with a header line")->excludes(json_flag);

    export_options exporting;
    double export_from = 0, export_to = 0;
    CLI::App* export_command = app.add_subcommand("export", "physical samples as CSV, a time column and one column per signal");
    export_command->add_option("FILE", exporting.file, "the recording")->required();
    export_command->add_option("-o,--output", exporting.output, "the CSV file to write (a new file), - for standard output")->required();
    add_force(*export_command, exporting.force);
    add_signals(*export_command, exporting.signals);
    add_window(*export_command, exporting.window, export_from, export_to);

    check_options check;
    CLI::App* check_command = app.add_subcommand("check", "whether each file opens, and if not, exactly why");
    check_command->add_option("FILE", check.files, "the recordings")->required();
    check_command->add_flag("-q,--quiet", check.quiet, "name only the refused files");

    record_options record;
    CLI::App* record_command = app.add_subcommand("record", "make a demo recording through the library, as a recorder host would");
    record_command->add_option("OUT", record.output, "the file to write (a new file)")->required();
    add_force(*record_command, record.force);
    record_command->add_flag("--bdf", record.bdf, "24-bit BDF+ instead of 16-bit EDF+");
    record_command->add_option("--seconds", record.seconds, "length of the recording")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 86400.0 * 7));
    record_command->add_option("--rate", record.rate, "samples per second of every channel")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    record_command->add_option("--channels", record.channels, "channels: pressure, pulse, ECG, respiration, EEG...")
        ->capture_default_str()
        ->check(CLI::Range(1, 511));  // a file holds 512 signals, one of them for annotations

    plot_options plot;
    double plot_from = 0, plot_to = 0;
    CLI::App* plot_command = app.add_subcommand("plot", "draw the signals and annotations as an SVG picture");
    plot_command->add_option("FILE", plot.file, "the recording")->required();
    plot_command->add_option("-o,--output", plot.output, "the SVG file to write (a new file), - for standard output")->required();
    add_force(*plot_command, plot.force);
    add_signals(*plot_command, plot.signals);
    add_window(*plot_command, plot.window, plot_from, plot_to);
    plot_command->add_option("--width", plot.width, "width of the picture in pixels")
        ->capture_default_str()
        ->check(CLI::Range(300, 20000));

    repair_options repair;
    CLI::App* repair_command = app.add_subcommand("repair", "recover a recording whose host stopped before closing it");
    repair_command->add_option("FILE", repair.file, "the interrupted recording")->required();
    CLI::Option* repair_output = repair_command->add_option(
        "-o,--output", repair.output, "write the recovered file here (a new file) and leave FILE as it is");
    add_force(*repair_command, repair.force)->needs(repair_output);

    if (argc > 1 && argv[1][0] != '-') {
        std::string commands;
        bool known = false;
        for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
            known = known || command->get_name() == argv[1];
            commands += (commands.empty() ? "" : ", ") + command->get_name();
        }
        if (!known) {
            std::fprintf(stderr, "edftool: there is no command '%s' (commands: %s)\n", argv[1], commands.c_str());
            return exit_usage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::fprintf(stderr, "edftool: %s (see edftool --help)\n", e.what());
        return exit_usage;
    }

    if (*info_command) return run_info(info);
    if (*annotations_command) return run_annotations(annotations);
    if (*export_command) return run_export(exporting);
    if (*check_command) return run_check(check);
    if (*record_command) return run_record(record);
    if (*repair_command) return run_repair(repair);
    return run_plot(plot);
}

}  // namespace

int main(int argc, char** argv)
{
    install_interrupt_cleanup();
    // Past a file-size limit a write fails and is reported, instead of ending the process
    // with its temporary file left behind.
    signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const tool_error& e) {
        std::fprintf(stderr, "edftool: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "edftool: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "edftool: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "edftool: an unexpected failure\n");
    }
    return exit_failure;
}
