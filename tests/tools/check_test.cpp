// edftool check: one line per file, the reason for every refusal in words, and an exit status
// that says whether any file was refused.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// Runs edftool check on demo recordings, whole or damaged in a known way, and compares its lines
// and exit status with what the damage calls for. A test records a file with record_demo, reads
// its bytes, changes them in memory and writes them back before the tool sees them. Results are
// read from standard output, one line for each file given, refusals included; the status is 1 as
// soon as one file is refused. Further tests cover several files at once, the JSON form and a file
// converted by BioSig.
struct spoiled_case {
    const char* name;
    // Changes the bytes in place. A replacement of equal length keeps later offsets and the file
    // size right, so that check meets the intended damage and not a wrong length.
    std::function<void(std::string&)> spoil;
    std::vector<std::string> reason;  // pieces the reason must hold
};

// Spoils one good recording in a different way for each case and asks for the pieces of text that
// tell the user what is wrong and where.
TEST(Check, SaysWhyEachSpoiledFileIsRefused)
{
    scratch_dir dir;
    // Four channels and the annotation signal make five signals, so the header takes 256 * (5 + 1)
    // = 1536 bytes, the size the cut_header case expects. Twenty seconds give 20 data records,
    // enough for the onset case to spoil record 17.
    record_demo(dir.path("good.edf"), {"--seconds", "20", "--channels", "4"});
    const std::string good = read_file(dir.path("good.edf"));
    // Signals are counted from 0 in put_signal_field but from 1 in the messages: index 2 is
    // reported as signal 3. The value 40000 is refused because a 16-bit sample ends at 32767. In
    // the onset case "+17" becomes "+18" in a record that must start at 17 s.
    const std::vector<spoiled_case> cases = {
        {"digital_max", [](std::string& b) { put_signal_field(b, edf_field_digital_max, 2, "40000"); },
         {"signal 3 'CH 3'", "digital maximum", "40000", "-32768..32767"}},
        {"physical_min", [](std::string& b) { put_signal_field(b, edf_field_physical_min, 1, "abc"); },
         {"signal 2 'Pulse'", "physical minimum", "abc"}},
        {"longer", [](std::string& b) { b += std::string(12, 'x'); }, {"12 bytes longer"}},
        {"shorter", [](std::string& b) { b.resize(b.size() - 7); }, {"7 bytes shorter"}},
        {"onset", [](std::string& b) { b.replace(b.find("+17\x14\x14"), 3, "+18"); },
         {"data record 17", "time-keeping onset", "+18", "+17"}},
        {"patient", [](std::string& b) { b[8] = static_cast<char>(0xE9); }, {"patient", "\\xE9"}},
        {"start_date", [](std::string& b) { b.replace(edf_field_start_date.offset, 2, "32"); }, {"start date", "32."}},
        {"cut_header", [](std::string& b) { b.resize(600); }, {"600 bytes", "needs 1536"}},
        {"tiny", [](std::string& b) { b.resize(100); }, {"100 bytes", "fewer than the 256"}},
        {"discontinuous", [](std::string& b) { b.replace(edf_field_reserved.offset, 5, "EDF+D"); }, {"discontinuous"}},
        // The record count a writer leaves until its close: repair can make the file whole.
        {"never_closed", [](std::string& b) { b.replace(edf_field_record_count.offset, 8, "-1      "); },
         {"number of data records is \"-1\"", "host stopped before closing it: 'edftool repair ", "can recover its 20 complete data records (20 s)"}},
        {"never_closed_nor_begun", [](std::string& b) {
             // "-1" is padded to the eight characters of the field, so the fields behind it, the
             // signal count among them, stay where they are for the next line.
             b.replace(edf_field_record_count.offset, 8, "-1      ");
             // Keeps the whole header, 256 * (5 + 1) = 1536 bytes, and 100 bytes of the first data
             // record. That is less than one record, so repair has nothing to recover, unlike in
             // the case before.
             b.resize(static_cast<size_t>(256 * (signal_count_of(b) + 1) + 100));
         }, {"\"-1\"", "edftool repair cannot recover it: it holds no complete data record"}},
    };
    for (const spoiled_case& c : cases) {
        // Each case starts again from the good bytes, so the damage of one never reaches the next.
        std::string bytes = good;
        c.spoil(bytes);
        std::string path = dir.path(std::string(c.name) + ".edf");
        write_file(path, bytes);
        process_result check = run_edftool({"check", path});
        EXPECT_EQ(check.status, 1) << c.name;
        ASSERT_EQ(lines_of(check.out).size(), 1u) << c.name << ": " << check.out;
        EXPECT_EQ(check.out.rfind(path + ": refused: ", 0), 0u) << check.out;
        for (const std::string& piece : c.reason) EXPECT_NE(check.out.find(piece), std::string::npos) << c.name << ": " << check.out;
        // A refusal is a result of check and goes to standard output; standard error stays empty.
        EXPECT_EQ(check.err, "") << c.name;
    }
}

// A file marked EDF+ or BDF+ in its reserved field but without an annotation signal is often a
// plain file marked by mistake: check says that the mark is what asks for the signal.
TEST(Check, SaysThatTheReservedFieldClaimsPlusWhenTheAnnotationSignalIsMissing)
{
    scratch_dir dir;
    for (const char* kind : {"EDF", "BDF"}) {
        SCOPED_TRACE(kind);
        // The BDF recording gets the ending .edf as well; the messages must still say BDF, so the
        // kind has to come from the contents.
        const std::string path = dir.path(std::string(kind) + ".edf");
        std::vector<std::string> options{"--seconds", "2", "--channels", "2"};
        if (std::string(kind) == "BDF") options.push_back("--bdf");
        record_demo(path, options);
        std::string bytes = read_file(path);
        const int signals = signal_count_of(bytes);
        for (int s = 0; s < signals; ++s) {
            // The labels stand together behind the fixed header, 16 bytes for each signal: the one
            // of index 2 begins at 256 + 32 = 288. Searching for "Annotations" finds the signal in
            // both kinds. Renaming it leaves the reserved field's plus mark with no annotation
            // signal to match.
            const std::string label = bytes.substr(static_cast<size_t>(256 + 16 * s), 16);
            if (label.find("Annotations") != std::string::npos) put_signal_field(bytes, edf_field_label, s, "Notes");
        }
        write_file(path, bytes);
        process_result check = run_edftool({"check", path});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(std::string("needs a signal labelled \"") + kind + " Annotations\""), std::string::npos) << check.out;
        EXPECT_NE(check.out.find(std::string("it is the header's reserved field, beginning \"") + kind + "+C\", that claims " + kind + "+"),
                  std::string::npos)
            << check.out;
    }
}

TEST(Check, ReportsEveryFileAndFailsWhenAnyIsRefused)
{
    scratch_dir dir;
    record_demo(dir.path("a.edf"), {"--seconds", "2", "--channels", "2"});
    record_demo(dir.path("b.bdf"), {"--seconds", "2", "--channels", "3", "--bdf"});
    process_result good = run_edftool({"check", dir.path("a.edf"), dir.path("b.bdf")});
    EXPECT_EQ(good.status, 0);
    std::vector<std::string> oks = lines_of(good.out);
    ASSERT_EQ(oks.size(), 2u) << good.out;
    // The annotation signal is not counted here: two channels are reported as 2 signals, although
    // the file holds a third for its annotations.
    EXPECT_EQ(oks[0].rfind(dir.path("a.edf") + ": ok (EDF+, 2 signals, 2 s, ", 0), 0u) << oks[0];
    EXPECT_EQ(oks[1].rfind(dir.path("b.bdf") + ": ok (BDF+, 3 signals, 2 s, ", 0), 0u) << oks[1];

    // The missing file stands in the middle, so three lines show that check goes on after a
    // failure and keeps the order of its arguments.
    process_result mixed = run_edftool({"check", dir.path("a.edf"), dir.path("missing.edf"), dir.path("b.bdf")});
    EXPECT_EQ(mixed.status, 1);
    std::vector<std::string> lines = lines_of(mixed.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], dir.path("missing.edf") + ": cannot be read: No such file or directory");

    // With -q the line for the good file is left out and only the failure remains; the exit status
    // is the same as without it.
    process_result quiet = run_edftool({"check", "-q", dir.path("a.edf"), dir.path("missing.edf")});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(lines_of(quiet.out).size(), 1u);
}

// One JSON line per file, so that xargs or GNU parallel can spread an archive's check and join
// the lines: what a file holds when it opens, why not and whether repair mends it when it does not.
TEST(Check, JsonGivesOneLinePerFile)
{
    scratch_dir dir;
    record_demo(dir.path("a.edf"), {"--seconds", "3", "--channels", "2"});
    std::string cut = read_file(dir.path("a.edf"));
    // Ten bytes less leave the last of the three records incomplete, so the repair on offer keeps
    // 2.
    cut.resize(cut.size() - 10);
    write_file(dir.path("cut.edf"), cut);
    process_result check = run_edftool({"check", "--json", dir.path("a.edf"), dir.path("cut.edf"), dir.path("missing.edf")});
    EXPECT_EQ(check.status, 1);
    const std::vector<std::string> lines = lines_of(check.out);
    ASSERT_EQ(lines.size(), 3u) << check.out;
    const nlohmann::json good = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(good["path"], dir.path("a.edf"));
    EXPECT_EQ(good["opens"], true);
    EXPECT_EQ(good["type"], "EDF+");
    EXPECT_EQ(good["duration_seconds"], 3.0);
    EXPECT_EQ(good["signals"], 2);
    // One rate for each of the two channels; like the signal count, the list leaves out the
    // annotation signal.
    EXPECT_EQ(good["rates_hz"], nlohmann::json::array({250.0, 250.0}));
    EXPECT_EQ(good["size_bytes"], read_file(dir.path("a.edf")).size());
    EXPECT_TRUE(good["annotations"].is_number());
    EXPECT_TRUE(good["start"].is_string());
    // Null means that there is nothing to repair. A file that does not open has an object here
    // instead, even the missing one, whose can_mend is false.
    EXPECT_TRUE(good["repair"].is_null());
    const nlohmann::json refused = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(refused["opens"], false);
    EXPECT_NE(refused["reason"].get<std::string>().find("10 bytes shorter"), std::string::npos) << lines[1];
    EXPECT_EQ(refused["repair"]["can_mend"], true);
    EXPECT_NE(refused["repair"]["how"].get<std::string>().find("keeping 2 data records"), std::string::npos) << lines[1];
    const nlohmann::json missing = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(missing["opens"], false);
    EXPECT_TRUE(missing["size_bytes"].is_null());
    EXPECT_EQ(missing["repair"]["can_mend"], false);

    process_result quiet = run_edftool({"check", "--json", "-q", dir.path("a.edf"), dir.path("cut.edf")});
    EXPECT_EQ(lines_of(quiet.out).size(), 1u) << quiet.out;
}

// BioSig's EDF writer marks its file EDF+ but leaves out the annotation signal that EDF+
// requires (and spells the month of its start date in mixed case): rightly refused.
TEST(Check, RefusesBioSigsEdfPlusOutputAndSaysWhy)
{
    scratch_dir dir;
    record_demo(dir.path("ours.edf"), {"--seconds", "2", "--channels", "2"});
    process_result converted = run_program(SAVE2GDF_PATH, {"-f=EDF", dir.path("ours.edf"), dir.path("biosig.edf")});
    // Without a converted file there is nothing to check, so a failed conversion ends the test
    // here with the converter's own message.
    ASSERT_EQ(converted.status, 0) << converted.err;
    process_result check = run_edftool({"check", dir.path("biosig.edf")});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("refused: "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("EDF Annotations"), std::string::npos) << check.out;
}

}  // namespace
