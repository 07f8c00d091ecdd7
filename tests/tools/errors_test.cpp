// Every failure is one line on standard error and a non-zero exit status; nothing on standard
// output, no crash, no half-written output file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// Runs edftool on requests that must fail and checks the exit status, the text it prints and the
// folder it leaves. The first test walks a table of cases through one shared set of expectations,
// with "@" turned into the path of a scratch directory. The second crosses inputs that are not
// regular files with the commands that read one. In both, the runs of a test share one directory,
// so whatever a run leaves there shows when the folder is compared.
struct failure_case {
    std::vector<std::string> arguments;  // "@" stands for the scratch directory
    int status;
    std::string says;                    // a piece of the message
};

// Used to spell a path that is too long yet still leads to a real file; zero or fewer times gives
// an empty string.
std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(Errors, EachFailureIsOneLineOnStandardErrorAndANonZeroStatus)
{
    scratch_dir dir;
    record_demo(dir.path("demo.edf"), {"--seconds", "2", "--channels", "2"});
    std::string spoiled = read_file(dir.path("demo.edf"));
    // With "x" in place of the first signal's digital minimum the header no longer holds a number
    // there, so commands that read it must name that field.
    put_signal_field(spoiled, edf_field_digital_min, 0, "x");
    write_file(dir.path("spoiled.edf"), spoiled);

    // Status 1 marks a request that failed, 2 a usage error, which must also point to the help.
    // The values lean on the demo made above: it lasts 2 s, so --from 5 starts past its end, and
    // it has two channels, so signal 3 does not exist. 520 times "./" is 1040 bytes, which passes
    // the 1023-byte limit although the path still leads to demo.edf.
    const std::vector<failure_case> cases = {
        {{"info", "@/missing.edf"}, 1, "missing.edf: No such file or directory"},
        {{"info", "@/spoiled.edf"}, 1, "digital minimum"},
        {{"info", "@/" + repeated("./", 520) + "demo.edf"}, 1, "longer than the 1023 bytes"},
        {{"annotations", "@/spoiled.edf", "--json"}, 1, "digital minimum"},
        {{"export", "@/demo.edf", "-o", "@/demo.edf"}, 1, "is the recording being read"},
        {{"export", "@/demo.edf", "-o", "@/no/such/dir/x.csv"}, 1, "cannot create"},
        {{"record", "@/no/such/dir/x.edf"}, 1, "cannot create"},
        {{"record", "@/x.edf", "--channels", "500", "--rate", "1000", "--seconds", "1"}, 1, "choose a rate that is a multiple of"},
        // Usage errors: an option missing, unknown or excluded, or a value that does not fit.
        {{"export", "@/demo.edf"}, 2, "--output is required"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--from", "abc"}, 2, "--from: 'abc' is not a number"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--from", "nan"}, 2, "--from: 'nan' is not a number"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--to", "inf"}, 2, "--to: 'inf' is not a number"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--to", "1e300"}, 2, "--to: '1e300' is outside"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--from", "5"}, 2, "after the recording's end"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--from", "1", "--to", "0.5"}, 2, "must come before"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--from", "-5"}, 2, "--from -5 s lies before the recording's start at 0 s"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--to", "-0.5"}, 2, "--to -0.5 s lies before the recording's start"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--signals", "Nope"}, 2, "no signal 'Nope'"},
        {{"export", "@/demo.edf", "-o", "@/x.csv", "--signals", "1,3"}, 2, "no signal 3 in"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--signals", "2-1"}, 2, "the range 2-1 runs backwards"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--signals", "Pulse,1-3"}, 2, "the range 1-3 goes beyond the signals"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--width", "10"}, 2, "--width: '10' is outside 300 to 20000"},
        {{"plot", "@/demo.edf", "-o", "@/x.svg", "--width", "nan"}, 2, "--width: 'nan' is not a whole number"},
        {{"annotations", "@/demo.edf", "--json", "--csv"}, 2, "excludes"},
        {{"info", "--frob", "@/demo.edf"}, 2, "--frob"},
        {{"frob"}, 2, "no command 'frob'"},
        {{}, 2, "subcommand is required"},
        {{"record", "@/x.edf", "--rate", "0"}, 2, "--rate: '0' is outside 1 to 100000"},
        {{"record", "@/x.edf", "--rate", "1e2"}, 2, "--rate: '1e2' is not a whole number"},
        {{"record", "@/x.edf", "--seconds", "nan"}, 2, "--seconds: 'nan' is not a number"},
        {{"record", "@/x.edf", "--channels", "512"}, 2, "--channels"},
    };
    for (const failure_case& c : cases) {
        std::vector<std::string> arguments;
        std::string shown;
        for (std::string a : c.arguments) {
            // Only a leading "@" is replaced, and substr(2) drops the slash with it: "@/x.csv"
            // becomes dir.path("x.csv"). An "@" alone would throw, since position 2 lies beyond
            // its end.
            if (a[0] == '@') a = dir.path(a.substr(2));
            shown += a + " ";
            arguments.push_back(a);
        }
        process_result run = run_edftool(arguments);
        EXPECT_EQ(run.status, c.status) << shown << run.err;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(lines_of(run.err).size(), 1u) << shown << run.err;
        // rfind from position 0 can match only at the start, so this checks the prefix of the
        // message.
        EXPECT_EQ(run.err.rfind("edftool: ", 0), 0u) << shown << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << run.err;
        // A usage error points to the help of its command.
        const bool command = !c.arguments.empty() && c.arguments[0] != "frob";
        if (c.status == 2) {
            // With no command, or the unknown "frob", there is no command help to name, so the
            // general one is expected. The "info --frob" case must end in "(run 'edftool info
            // --help' for its options)"; the newline in the pattern holds the hint to the end of
            // the line.
            EXPECT_NE(run.err.find(command ? "(run 'edftool " + c.arguments[0] + " --help' for its options)\n"
                                           : "(run 'edftool --help' for the commands)\n"),
                      std::string::npos)
                << shown << run.err;
        }
    }
    // Nothing half-written is left behind, no temporary either.
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"demo.edf", "spoiled.edf"}));
    // One case names demo.edf as its own output. spoiled.edf was made from the same bytes before
    // the cases ran, so a demo.edf cut short by that case would differ from it in size.
    EXPECT_EQ(read_file(dir.path("demo.edf")).size(), read_file(dir.path("spoiled.edf")).size());
}

// A FIFO, a device or a directory to read is refused at once by every command: opening a FIFO
// for reading would wait for a writer that never comes.
TEST(Errors, EveryCommandRefusesAnInputThatIsNotARegularFileAtOnce)
{
    scratch_dir dir;
    struct irregular {
        std::string path;
        // Worded as the message has it, article included, because it is set between "it is " and
        // ", not a regular file".
        const char* kind;
    };
    // The order matters: the next two calls make a FIFO at index 0 and a directory at index 1.
    std::vector<irregular> inputs = {{dir.path("fifo"), "a FIFO (named pipe)"}, {dir.path("folder"), "a directory"}};
    ASSERT_EQ(mkfifo(inputs[0].path.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(inputs[1].path.c_str(), 0700), 0);
    // Making a device node needs root; without it the FIFO and the directory show the rule.
    if (mknod(dir.path("device").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0) inputs.push_back({dir.path("device"), "a character device"});
    // Taken once all the inputs exist, as making one later would itself count as a change.
    const std::string before = folder_state(dir.path(""));

    for (const irregular& input : inputs) {
        // repair stands here both without and with an output, since either form must refuse the
        // input. The names after -o must never appear in the folder.
        const std::vector<std::vector<std::string>> commands = {
            {"info", input.path}, {"annotations", input.path}, {"check", input.path},
            {"export", input.path, "-o", dir.path("x.csv")}, {"plot", input.path, "-o", dir.path("x.svg")},
            {"repair", input.path}, {"repair", input.path, "-o", dir.path("x.edf")},
        };
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0] + " " + input.kind);
            process_result run = run_edftool(command);
            // check exits with 1 like the others, even though its line goes to the other stream.
            EXPECT_EQ(run.status, 1) << run.err;
            const std::string said = command[0] == "check" ? run.out : run.err;  // check reports on standard output
            EXPECT_EQ(lines_of(said).size(), 1u) << said;
            EXPECT_NE(said.find(input.path + ": "), std::string::npos) << said;
            EXPECT_NE(said.find("it is " + std::string(input.kind) + ", not a regular file"), std::string::npos) << said;
            // Compared after each run rather than once at the end, so the trace names the command
            // that changed something.
            EXPECT_EQ(folder_state(dir.path("")), before);
        }
    }
}

}  // namespace
