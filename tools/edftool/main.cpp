// edftool: look into EDF, EDF+, BDF and BDF+ recordings, check them, export and plot their
// signals, repair an interrupted recording, anonymize a copy, and make a demo recording through
// the library as a recorder host would.
#include <CLI/CLI.hpp>

#include <signal.h>

#include <exception>
#include <new>
#include <string>

#include "edftool/commands.h"
#include "edftool/interrupt_cleanup.h"
#include "edftool/number_options.h"
#include "edftool/output.h"
#include "edftool/repair_hint.h"
#include "edftool/tool_error.h"
#include "tqedf.h"

namespace {

// Turns the command line into one call of a run_ function and its outcome into an exit status.
// run() binds every option to a field of a per-command structure or to a local beside it, lets
// CLI11 parse and check the text, then hands the structure of the chosen command to its function.
// Bad usage, whether found by the parser or thrown by a command as usage_error, ends inside run()
// with status 2 and a pointer to the right help. Every other exception travels up to main(), which
// prints one message and returns 1. The bound variables live on the stack of run(), so parsing and
// the command must both finish before it returns.
constexpr int exit_failure = 1;  // a refused or missing file, a failed write
constexpr int exit_usage = 2;    // a bad option

// The tool and the library it ships with share the version of the public header.
std::string version_line()
{
    return "edftool (tqedf) " + std::to_string(TQEDF_VERSION_MAJOR) + "." + std::to_string(TQEDF_VERSION_MINOR) +
           "." + std::to_string(TQEDF_VERSION_PATCH);
}

// Where a usage error sends the user: the help of the command it concerns.
std::string help_hint(const std::string& command)
{
    // An empty command means that none was recognised, so the hint falls back to the general help;
    // with "export" it reads "run 'edftool export --help' for its options".
    return command.empty() ? "run 'edftool --help' for the commands" : "run 'edftool " + command + " --help' for its options";
}

// Prints the message with its hint and hands back the status instead of ending the process, so
// that callers can write `return usage_failure(...)` and their locals are still destroyed.
int usage_failure(const std::string& message, const std::string& command)
{
    write_stderr((message + " (" + help_hint(command) + ")").c_str());
    return exit_usage;
}

// Times are written to at most 64-bit ticks of 100 ns, about 29,000 years.
constexpr double longest_time = 1e11;

// Adds --from and --to to a command that works on a stretch of time. All four references are kept
// by the options and the callback and are used only during the later parse, so the caller's
// variables must outlive it.
void add_window(CLI::App& command, time_window& window, double& from, double& to)
{
    // The limit keeps the conversion to ticks within 64 bits: 1e11 seconds are 1e18 ticks of 100
    // ns, and a signed 64-bit integer holds about 9.2e18. Negative times are accepted here, as a
    // time is relative to the start time.
    command.add_option("--from", from, "start of the stretch, in seconds from the start time (included)")
        ->check(real_within(-longest_time, longest_time, ""))
        ->type_name("SECONDS");
    command.add_option("--to", to, "end of the stretch, in seconds from the start time (not included)")
        ->check(real_within(-longest_time, longest_time, ""))
        ->type_name("SECONDS");
    // Runs at the end of the parse, and only for the command that was given. The count tells
    // `--from 0` from no --from at all, which the number alone could not; an end that is not given
    // leaves its field in the window as it was. An App holds one final callback, so setting
    // another on the same command would replace this one and lose the window.
    command.final_callback([&window, &from, &to, &command] {
        if (command.count("--from")) window.from = from;
        if (command.count("--to")) window.to = to;
    });
}

// Returns the option so that a caller can tie it to others, as repair does with needs(); the other
// commands ignore the result.
CLI::Option* add_force(CLI::App& command, bool& force)
{
    return command.add_flag("--force", force, "replace the output file when it exists (only a regular file, and only once the new one is complete)");
}

// Only the commas are dealt with here: "1-4,ECG" arrives as the two texts "1-4" and "ECG". What a
// label or a range stands for depends on the recording, so it is left to the command that opens
// it.
void add_signals(CLI::App& command, std::vector<std::string>& signals)
{
    command.add_option("--signals", signals, "signals by label, number (1 = first) or range of numbers (2-5), comma-separated, in the order given")
        ->delimiter(',')
        ->type_name("LIST");
}

const char* const times_note =
    "Times are seconds from the start time in the header, as annotation onsets are: --from is included,\n"
    "--to is not.";

// Returns the exit status of the command, or exit_usage for a bad command line. Anything a command
// throws other than usage_error passes through to main().
int run(int argc, char** argv)
{
    CLI::App app{"Look into EDF, EDF+, BDF and BDF+ recordings, check, export, plot, repair and anonymize them,\n"
                 "and make a demo recording.",
                 "edftool"};
    // Exactly one command must be given. With none, the parse fails and the user is sent to the
    // general help, since no command name was matched.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", version_line(), "the version of edftool and of the library");
    // An option that a command does not know is an error there and is not tried on the top level,
    // so `edftool info night.edf --version` is refused.
    app.fallthrough(false);
    app.footer("Run 'edftool COMMAND --help' for the options of a command and an example.");

    info_options info;
    // The app owns the subcommand; the pointer is kept because the dispatch after the parse asks
    // it whether it was the one given.
    CLI::App* info_command = app.add_subcommand("info", "what a recording holds: type, start, length, signals");
    info_command->add_option("FILE", info.file, "the recording")->required();
    info_command->add_flag("--json", info.json, "one JSON object, for machines");
    info_command->footer("Examples:\n"
                         "  edftool info night.edf\n"
                         "  edftool info --json night.edf\n\n"
                         "In JSON the start is ISO 8601 with its fraction of a second (2026-12-22T16:12:16.25), without a time\n"
                         "zone: the header gives none.");

    annotations_options annotations;
    CLI::App* annotations_command = app.add_subcommand("annotations", "onset, duration and text of each annotation");
    annotations_command->add_option("FILE", annotations.file, "the recording")->required();
    // Kept so that --csv can exclude it: giving both formats is a usage error, and giving neither
    // leaves both fields at their defaults for the command to handle.
    CLI::Option* json_flag = annotations_command->add_flag("--json", annotations.json, "a JSON array");
    annotations_command->add_flag("--csv", annotations.csv, "CSV with a header line")->excludes(json_flag);
    annotations_command->footer("Examples:\n"
                                "  edftool annotations night.edf\n"
                                "  edftool annotations night.edf --csv > events.csv\n\n"
                                "Onsets are seconds from the start time in the header. A file without annotations gives an empty\n"
                                "table (the header line, or [] in JSON), and standard error says so.");

    export_options exporting;
    // Landing places for the parsed numbers. They reach exporting.window only through the callback
    // set by add_window, so their zeros never pass for times the user gave.
    double export_from = 0, export_to = 0;
    CLI::App* export_command = app.add_subcommand("export", "physical samples as CSV, a time column and one column per signal");
    export_command->add_option("FILE", exporting.file, "the recording")->required();
    export_command->add_option("-o,--output", exporting.output, "the CSV file to write (a new file), - for standard output")->required();
    add_force(*export_command, exporting.force);
    add_signals(*export_command, exporting.signals);
    add_window(*export_command, exporting.window, export_from, export_to);
    // The std::string around the first literal is needed for the joining: times_note is a plain
    // character pointer, and two of those cannot be added.
    export_command->footer(std::string("Examples:\n"
                                       "  edftool export night.edf -o night.csv\n"
                                       "  edftool export night.edf -o - --signals 1-4,ECG --from 60 --to 120\n\n") +
                           times_note +
                           " A row is written per sample instant of the union of the signals' sample times; a\n"
                           "signal without a sample at that instant leaves its cell empty.");

    check_options check;
    CLI::App* check_command = app.add_subcommand("check", "whether each file opens, and if not, exactly why");
    check_command->add_option("FILE", check.files, "the recordings")->required();
    check_command->add_flag("-q,--quiet", check.quiet, "name only the refused files");
    check_command->add_flag("--json", check.json, "one line of JSON per file: path, opens or why not, type, start, duration, signals, rates, annotations, size, and whether repair can mend it");
    check_command->footer("Examples:\n"
                          "  edftool check *.edf\n"
                          "  find archive -name '*.edf' -print0 | xargs -0 -n 100 -P 8 edftool check --json > archive.jsonl\n\n"
                          "One line per file on standard output; the exit status is 1 when any file is refused. A start\n"
                          "date that is no calendar date (31.02.27) is said beside \"ok\": the reader takes it.");

    record_options record;
    CLI::App* record_command = app.add_subcommand("record", "make a demo recording through the library, as a recorder host would");
    record_command->add_option("OUT", record.output, "the file to write (a new file)")->required();
    add_force(*record_command, record.force);
    record_command->add_flag("--bdf", record.bdf, "24-bit BDF+ instead of 16-bit EDF+");
    // capture_default_str() copies the value the field has at this moment into the help text, so a
    // default must be set in record_options and not after this call. The upper limit is one week,
    // 604,800 seconds.
    record_command->add_option("--seconds", record.seconds, "length of the recording")
        ->capture_default_str()
        ->check(real_within(1, 86400.0 * 7, ""))
        ->type_name("SECONDS");
    record_command->add_option("--rate", record.rate, "samples per second of every channel (1 to 100000)")
        ->capture_default_str()
        ->check(whole_within(1, 100000, ""))
        ->type_name("HZ");
    record_command->add_option("--channels", record.channels, "channels: pressure, pulse, ECG, respiration, EEG... (1 to 511)")
        ->capture_default_str()
        ->check(whole_within(1, 511, ""))  // a file holds 512 signals, one of them for annotations
        ->type_name("N");
    // Held apart from record, because whether the option was given matters and not just its
    // number; the dispatch copies it over only when it was.
    double crash_after = 0;
    CLI::Option* crash = record_command->add_option("--crash-after", crash_after,
                                                    "stop after SECONDS without closing the file, as a host that crashed: "
                                                    "its header keeps \"-1\" data records, to practise 'edftool repair' on")
        ->check(real_within(1, 86400.0 * 7, ""))
        ->type_name("SECONDS");
    record_command->footer("Examples:\n"
                           "  edftool record demo.edf --seconds 60 --channels 6 --rate 250\n"
                           "  edftool record crashed.edf --crash-after 20 && edftool repair crashed.edf");

    plot_options plot;
    double plot_from = 0, plot_to = 0;
    CLI::App* plot_command = app.add_subcommand("plot", "draw the signals and annotations as an SVG picture");
    plot_command->add_option("FILE", plot.file, "the recording")->required();
    plot_command->add_option("-o,--output", plot.output, "the SVG file to write (a new file), - for standard output")->required();
    add_force(*plot_command, plot.force);
    add_signals(*plot_command, plot.signals);
    add_window(*plot_command, plot.window, plot_from, plot_to);
    plot_command->add_option("--width", plot.width, "width of the picture in pixels (300 to 20000)")
        ->capture_default_str()
        ->check(whole_within(300, 20000, ""))
        ->type_name("PIXELS");
    plot_command->footer(std::string("Example:\n"
                                     "  edftool plot night.edf -o flush.svg --signals Pressure,2 --from 600 --to 610\n\n") +
                         times_note);

    repair_options repair;
    CLI::App* repair_command = app.add_subcommand("repair", "make a refused file whole again without changing a sample: an interrupted recording, a file cut short, a header slightly off the standard, a discontinuous file split in parts");
    repair_command->add_option("FILE", repair.file, "the file to repair")->required();
    // Declared before --force, which needs this pointer.
    CLI::Option* repair_output = repair_command->add_option(
        "-o,--output", repair.output, "write the repaired file here (a new file) and leave FILE as it is; a split gives NAME-1.EXT, NAME-2.EXT ...");
    // Replacing an existing output makes sense only when one is named, so --force without -o is a
    // usage error. Without -o the command rewrites FILE itself.
    add_force(*repair_command, repair.force)->needs(repair_output);
    repair_command->add_flag("-n,--dry-run", repair.dry_run, "say what repair would do, and write nothing");
    repair_command->add_flag("--json", repair.json, "the report as JSON");
    repair_command->footer("Examples:\n"
                           "  edftool repair night.edf                in place; the original is kept in night.edf.bak\n"
                           "  edftool repair night.edf -o whole.edf   night.edf stays as it is\n"
                           "  edftool repair --dry-run night.edf      what it would change, one line each\n\n"
                           "It keeps the complete, sound data records and writes their number into the header (an\n"
                           "EDF+ or BDF+ file whose header gives \"-1\" data records, or a count its size disagrees with);\n"
                           "normalises number texts (spaces, a decimal comma) and header bytes outside printable ASCII;\n"
                           "makes a file marked EDF+ without an annotation signal plain EDF; brings a digital range\n"
                           "beyond the family's into it when every sample lies inside; and splits a discontinuous file\n"
                           "(EDF+D, or time stamps with a gap) into one continuous file per run of adjacent records.\n"
                           "Run it on a recording only once its host has stopped.\n");

    anonymize_options anonymize;
    // Copied into anonymize only when --shift-days was given, so this zero alone does not count as
    // a shift.
    int shift_days = 0;
    CLI::App* anonymize_command = app.add_subcommand("anonymize", "a copy without the patient's identification, the samples and annotations unchanged");
    anonymize_command->add_option("FILE", anonymize.file, "the recording")->required();
    anonymize_command->add_option("-o,--output", anonymize.output, "the anonymized copy (a new file)")->required();
    add_force(*anonymize_command, anonymize.force);
    // Kept for two uses: the placeholder flag excludes it, as both decide the start date, and the
    // dispatch reads its count.
    CLI::Option* shift = anonymize_command->add_option("--shift-days", shift_days, "move the start date by N days (negative: earlier)")
        ->check(whole_within(-100000, 100000, ""))
        ->type_name("N");
    anonymize_command->add_flag("--start-placeholder", anonymize.start_placeholder,
                                "set the start date to the EDF+ placeholder for an unknown date: 01.01.85, \"Startdate X\"")
        ->excludes(shift);
    // Bound to no variable, since keeping is what happens anyway. The flag lets a script state the
    // choice, and makes a contradiction with --clear-recording a usage error.
    CLI::Option* keep = anonymize_command->add_flag("--recording-keep", "keep the recording identification as it is (the default)");
    anonymize_command->add_flag("--clear-recording", anonymize.clear_recording,
                                "replace the administration code, technician and equipment with \"X\" and drop the additional text")
        ->excludes(keep);
    anonymize_command->add_flag("--redact", anonymize.redact,
                                "overwrite the patient's name and code with as many X wherever else they stand: the recording\n"
                                "identification, a signal header, an annotation text");
    anonymize_command->footer("Examples:\n"
                              "  edftool anonymize night.edf -o shared.edf\n"
                              "  edftool anonymize night.edf -o shared.edf --shift-days -41 --clear-recording\n\n"
                              "The patient identification becomes \"X X X X\" (code, sex, birthdate and name unknown, nothing\n"
                              "after them), or \"X\" in a plain EDF or BDF file, and the reserved field after \"EDF+C\" spaces.\n"
                              "The patient's name and code are looked for in every other text of the header and in every\n"
                              "annotation text: where one stands, nothing is written unless --redact overwrites it. Samples,\n"
                              "onsets and durations are copied byte for byte.");

    view_options view;
    CLI::App* view_command = app.add_subcommand("view", "look through a recording in the browser, from its whole length to single samples");
    view_command->add_option("FILE", view.file, "the recording")->required();
    // Without the option view.port keeps the value it has in view_options. The range starts at 1,
    // so 0 cannot be typed to ask for a free port; leaving the option out does that.
    view_command->add_option("--port", view.port, "the port to listen on (default: a free one)")
        ->check(whole_within(1, 65535, ""))
        ->type_name("N");
    view_command->add_option("--listen", view.address, "listen on this address instead of 127.0.0.1 (others may then reach it)")
        ->type_name("ADDRESS");
    view_command->add_flag("--no-browser", view.no_browser, "print the address only; do not open the browser");
    view_command->footer("Example:\n"
                         "  edftool view night.edf\n\n"
                         "It prints the page's address, with a random token every request needs, and opens it in the\n"
                         "desktop's browser. It serves only this file and writes nothing; Ctrl-C ends it.");

    // The command a usage error concerns, for the help it points to.
    std::string named;
    std::string commands;
    // The filter that accepts everything matters: get_subcommands() without one lists only the
    // commands already parsed, and nothing has been parsed yet.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        // Only the first argument is compared, and it must match in full: `edftool plot --widht
        // 900` sets named to "plot", so the error points to the help of plot.
        if (argc > 1 && command->get_name() == argv[1]) named = argv[1];
        // Builds the list for the message below, with a separator before each name but the first:
        // "info, annotations, export" and so on.
        commands += (commands.empty() ? "" : ", ") + command->get_name();
    }
    // Catches a mistyped command before the parser does, so that the message can list the real
    // ones. Arguments that start with '-' go on to the parser, because --help and --version stand
    // there; an empty first argument counts as an unknown command.
    if (argc > 1 && argv[1][0] != '-' && named.empty())
        return usage_failure(std::string("there is no command '") + argv[1] + "' (commands: " + commands + ")", "");
    try {
        // Fills the bound fields, runs the validators and then the window callback. Until it
        // returns, none of the option structures is ready for use.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help or the version as an exception too, with exit code 0.
        // Here app.exit() prints the text, for the chosen command when there is one.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // CLI11's own error code is dropped, so every bad command line ends with the one status
        // exit_usage.
        return usage_failure(e.what(), named);
    }

    try {
        // A subcommand converts to true when it was given, and the parse has made sure that
        // exactly one was.
        if (*info_command) return run_info(info);
        if (*annotations_command) return run_annotations(annotations);
        if (*export_command) return run_export(exporting);
        if (*check_command) return run_check(check);
        if (*record_command) {
            // Without this test a run lacking --crash-after would be handed the 0 of the local
            // variable as if the user had asked for it.
            if (crash->count() > 0) record.crash_after = crash_after;
            return run_record(record);
        }
        if (*repair_command) return run_repair(repair);
        if (*anonymize_command) {
            if (shift->count() > 0) anonymize.shift_days = shift_days;
            return run_anonymize(anonymize);
        }
        if (*view_command) return run_view(view);
        // Plot is what remains once the others are ruled out. A new command needs its own test
        // above this line, or it would run as a plot.
        return run_plot(plot);
    } catch (const usage_error& e) {
        // Handled here and not in main(), because the command's name is known only here and main()
        // would return exit_failure for it.
        return usage_failure(e.what(), named);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes first so that it is in place before any command can start on an output.
    install_interrupt_cleanup();
    // Past a file-size limit a write fails and is reported, instead of ending the process
    // with its temporary file left behind.
    static_cast<void>(signal(SIGXFSZ, SIG_IGN));  // fails only for a signal number that is not one
    // The last handler takes whatever is left, so no exception from run() escapes main(). An
    // escaping one would call std::terminate, possibly without unwinding the stack, and the
    // destructors of a half-finished output might not run.
    try {
        return run(argc, argv);
    } catch (const refused_file& e) {
        // A recording stopped before close is refused by every command that reads it.
        write_stderr((e.what() + (e.unreadable ? "" : repair_hint(e.path))).c_str());
    } catch (const tool_error& e) {
        write_stderr(e.what());
    } catch (const std::bad_alloc&) {
        // A bad_alloc is also a std::exception, so its handler must stand before the general one.
        // The message is a literal, which takes no memory to build.
        write_stderr("out of memory");
    } catch (const std::exception& e) {
        write_stderr(e.what());
    } catch (...) {
        write_stderr("an unexpected failure");
    }
    // Reached only after one of the handlers has printed its message; a normal end and a usage
    // error return the status from run() above.
    return exit_failure;
}
