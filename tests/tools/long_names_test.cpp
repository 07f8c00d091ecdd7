// An output name as long as the file system takes (255 bytes) is written like any other: its
// temporary beside it is shortened to fit, and nothing is left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

TEST(LongNames, EveryWritingCommandTakesAnOutputNameOfUpTo255Bytes)
{
    scratch_dir dir;
    record_demo(dir.path("in.edf"), {"--seconds", "2", "--channels", "2"});
    const std::string accent = "\xC3\xA9";  // two bytes, never cut in half
    const std::vector<std::string> names = {std::string(238, 'a') + ".csv", std::string(246, 'b') + ".csv",
                                            std::string(251, 'c') + ".edf", std::string(1, 'd') + [&accent] {
                                                std::string text;
                                                for (int i = 0; i < 125; ++i) text += accent;
                                                return text;
                                            }() + ".svg"};
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        ASSERT_LE(name.size(), 255u);
        const std::string out = dir.path(name);
        const std::string kind = name.substr(name.size() - 3);
        std::vector<std::string> words = kind == "csv"   ? std::vector<std::string>{"export", dir.path("in.edf"), "-o", out}
                                         : kind == "svg" ? std::vector<std::string>{"plot", dir.path("in.edf"), "-o", out}
                                                         : std::vector<std::string>{"anonymize", dir.path("in.edf"), "-o", out};
        process_result run = run_edftool(words);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{name, "in.edf"}));
        EXPECT_FALSE(read_file(out).empty());
        // Replaced with --force through a temporary of the same shortened name.
        words.push_back("--force");
        run = run_edftool(words);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{name, "in.edf"}));
        std::remove(out.c_str());
    }
    process_result recorded = run_edftool({"record", dir.path(std::string(255, 'r')), "--seconds", "1"});
    EXPECT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(run_edftool({"check", dir.path(std::string(255, 'r'))}).status, 0);

    // One byte more is no name the folder takes: refused, and nothing is left behind.
    process_result too_long = run_edftool({"export", dir.path("in.edf"), "-o", dir.path(std::string(256, 'x'))});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_NE(too_long.err.find("File name too long"), std::string::npos) << too_long.err;
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"in.edf", std::string(255, 'r')}));
}

}  // namespace
