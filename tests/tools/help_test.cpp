// Each command's --help is its own: its arguments, its options and an example of its use, on
// standard output with exit status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/tool_process.h"

namespace {

// Asks each listed command for its --help and then edftool for its own, and checks what the texts
// show. One table serves three purposes: the words a command's help must contain, the options it
// must not contain, and the commands the general help must list.
struct command_help {
    const char* command;
    std::vector<std::string> shows;  // its arguments and options
};

TEST(Help, EachCommandHasItsOwnWithItsOptionsAndAnExample)
{
    const std::vector<command_help> commands = {
        {"info", {"FILE", "--json"}},
        {"annotations", {"FILE", "--json", "--csv"}},
        {"check", {"FILE", "--quiet", "--json"}},
        {"export", {"FILE", "--output", "--force", "--signals", "--from", "--to"}},
        {"plot", {"FILE", "--output", "--force", "--signals", "--from", "--to", "--width"}},
        {"record", {"OUT", "--force", "--bdf", "--seconds", "--rate", "--channels"}},
        {"repair", {"FILE", "--output", "--force", "--dry-run", "--json"}},
        {"anonymize", {"FILE", "--output", "--force", "--shift-days", "--start-placeholder", "--recording-keep", "--clear-recording"}},
        {"view", {"FILE", "--port", "--listen", "--no-browser"}},
    };
    // An option named here must also stand in the row of each command that has it, or the check
    // for foreign options fails there: --width belongs to plot alone, --output to four commands.
    const std::vector<std::string> every_option = {"--json", "--csv", "--quiet", "--output", "--signals", "--width",
                                                   "--bdf", "--seconds", "--shift-days", "--clear-recording"};
    for (const command_help& c : commands) {
        SCOPED_TRACE(c.command);
        process_result help = run_edftool({c.command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find(std::string("Usage: edftool ") + c.command + " "), std::string::npos) << help.out;
        for (const std::string& shown : c.shows) EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
        // Another command's options are not its own.
        for (const std::string& option : every_option) {
            if (std::find(c.shows.begin(), c.shows.end(), option) == c.shows.end()) {
                // The space after the option keeps a longer one that begins the same way from
                // matching.
                EXPECT_EQ(help.out.find(option + " "), std::string::npos) << option << " in\n" << help.out;
            }
        }
        EXPECT_NE(help.out.find("Example"), std::string::npos);
        // The line break and indent tell the example from the usage line, where "edftool" follows
        // "Usage: ".
        EXPECT_NE(help.out.find(std::string("\n  edftool ") + c.command + " "), std::string::npos) << "an example of its use";
    }
    process_result overview = run_edftool({"--help"});
    EXPECT_EQ(overview.status, 0);
    // Matched at the start of an indented line, so a command merely mentioned within a sentence
    // does not count as listed.
    for (const command_help& c : commands) EXPECT_NE(overview.out.find(std::string("\n  ") + c.command + " "), std::string::npos) << c.command;
    EXPECT_NE(overview.out.find("edftool COMMAND --help"), std::string::npos);
}

}  // namespace
