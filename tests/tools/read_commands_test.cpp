// export, annotations and plot, run on files made by the engine's writer and by the tool's
// record command.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/edf_builder.h"
#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// Rates of 4 and 3 samples a second share only every whole second: each row holds the
// samples taken at its instant, and nothing where a signal has none.
TEST(Export, RowsFollowTheUnionOfSampleTimesOfSignalsWithDifferentRates)
{
    // The file lasts two seconds: 8 fast samples and 6 slow ones. They coincide at 0 s and 1 s,
    // which leaves 8 + 6 - 2 = 12 rows after the heading. Fast counts up from 0 and Slow from 10,
    // so a value in the wrong row or column shows at once.
    scratch_dir dir;
    write_two_rate_file(dir.path("rates.edf"));
    process_result all = run_edftool({"export", dir.path("rates.edf"), "-o", dir.path("all.csv")});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "");
    EXPECT_EQ(read_file(dir.path("all.csv")),
              "time (s),Fast (uV),Slow (uV)\n"
              "0.000000000,0.0,10.0\n"
              "0.250000000,1.0,\n"
              "0.333333333,,11.0\n"
              "0.500000000,2.0,\n"
              "0.666666667,,12.0\n"
              "0.750000000,3.0,\n"
              "1.000000000,4.0,13.0\n"
              "1.250000000,5.0,\n"
              "1.333333333,,14.0\n"
              "1.500000000,6.0,\n"
              "1.666666667,,15.0\n"
              "1.750000000,7.0,\n");

    // --from is inclusive, --to exclusive; --signals picks and orders the columns.
    process_result part = run_edftool({"export", dir.path("rates.edf"), "-o", "-", "--signals", "Slow,1", "--from",
                                       "0.3", "--to", "1.25"});
    // "Slow,1" names one signal by label and the other by number, 1 being Fast, and turns the
    // file's column order round.
    ASSERT_EQ(part.status, 0) << part.err;
    // The first row is the first sample at or after 0.3 s. Fast has a sample at exactly 1.25 s,
    // and it is left out because the end is exclusive.
    EXPECT_EQ(part.out,
              "time (s),Slow (uV),Fast (uV)\n"
              "0.333333333,11.0,\n"
              "0.500000000,,2.0\n"
              "0.666666667,12.0,\n"
              "0.750000000,,3.0\n"
              "1.000000000,13.0,4.0\n");
}

TEST(Export, OneRateGivesOneRowPerSampleOnItsGrid)
{
    scratch_dir dir;
    record_demo(dir.path("demo.edf"), {"--seconds", "3", "--channels", "3"});
    process_result csv = run_edftool({"export", dir.path("demo.edf"), "-o", "-", "--from", "1", "--to", "2"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::string> lines = lines_of(csv.out);
    // One heading and 250 rows, as the demo has 250 samples a second here. The rows run from 1.000
    // to 1 + 249 * 0.004 = 1.996; the sample at 2.000 belongs to the next stretch. ASSERT guards
    // the indexing below.
    ASSERT_EQ(lines.size(), 251u);
    EXPECT_EQ(lines[0], "time (s),Pressure (mmHg),Pulse (V),CH 3 (mV)");
    EXPECT_EQ(lines[1].substr(0, 6), "1.000,");
    EXPECT_EQ(lines[250].substr(0, 6), "1.996,");
    // Three commas make four fields: the time and one for each of the three channels.
    for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
}

// Numbers, ranges of numbers and labels mix, in the order given, each signal once.
TEST(Export, SignalsAreNamedByNumberRangeAndLabelInTheOrderGiven)
{
    scratch_dir dir;
    record_demo(dir.path("demo.edf"), {"--seconds", "1", "--channels", "8"});
    // The list gives 3 and 4, then Pulse, which is signal 2, then 7 despite the space before it.
    // The range 1-2 then adds only 1, as 2 is already taken, and "ch 8" finds CH 8 although the
    // case differs. The small --to keeps the output to a few rows.
    process_result csv = run_edftool({"export", dir.path("demo.edf"), "-o", "-", "--to", "0.01", "--signals", "3-4,Pulse, 7,1-2,ch 8"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(lines_of(csv.out)[0], "time (s),CH 3 (mV),CH 4 (mV),Pulse (V),CH 7 (mV),Pressure (mmHg),CH 8 (mV)");
    // plot takes the same kind of list: 5-8 and 2 are five signals, so five polylines are
    // expected.
    process_result svg = run_edftool({"plot", dir.path("demo.edf"), "-o", "-", "--signals", "5-8,2"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    size_t lanes = 0;
    for (size_t at = svg.out.find("<polyline"); at != std::string::npos; at = svg.out.find("<polyline", at + 1)) ++lanes;
    EXPECT_EQ(lanes, 5u);
}

// The three forms are read from one recording. The JSON list is checked in detail and then serves
// as the measure for the number of lines in the other two.
TEST(Annotations, TextJsonAndCsvListTheSameAnnotations)
{
    scratch_dir dir;
    record_demo(dir.path("demo.edf"), {"--seconds", "20", "--channels", "2"});
    process_result json = run_edftool({"annotations", "--json", dir.path("demo.edf")});
    process_result csv = run_edftool({"annotations", "--csv", dir.path("demo.edf")});
    process_result text = run_edftool({"annotations", dir.path("demo.edf")});
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(text.status, 0) << text.err;

    nlohmann::json list = nlohmann::json::parse(json.out);
    // Must hold before list[0] is read. It is a lower bound, so the demo may gain annotations
    // without breaking the test.
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0]["onset"], 0.0);
    EXPECT_EQ(list[0]["text"], "Recording started");
    // An annotation without a duration is null in JSON and an empty field in CSV, as in
    // "0,,Recording started" below; a 0 would claim a known length.
    EXPECT_TRUE(list[0]["duration"].is_null());
    bool flush_seen = false;
    // Onsets may be equal but must never go back. flush_seen is needed because the checks inside
    // the if would otherwise pass unnoticed when no such annotation is listed.
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(list[i - 1]["onset"].get<double>(), list[i]["onset"].get<double>());
        }
        if (list[i]["text"] == "Fast-flush test") {
            flush_seen = true;
            EXPECT_EQ(list[i]["onset"], 8.4);  // at 42 % of the recording, on the 0.0001 s grid
            EXPECT_EQ(list[i]["duration"], 0.6);
        }
    }
    EXPECT_TRUE(flush_seen);

    std::vector<std::string> csv_lines = lines_of(csv.out);
    // One line more than the list, for the heading. This also means that each annotation takes
    // exactly one line.
    ASSERT_EQ(csv_lines.size(), list.size() + 1);
    EXPECT_EQ(csv_lines[0], "onset,duration,text");
    EXPECT_EQ(csv_lines[1], "0,,Recording started");
    std::vector<std::string> text_lines = lines_of(text.out);
    ASSERT_EQ(text_lines.size(), list.size() + 1);
    EXPECT_NE(text_lines[1].find("Recording started"), std::string::npos);
}

// The output stays what a program reading it expects; standard error says why it is empty.
TEST(Annotations, AFileWithoutAnySaysSoAndGivesAnEmptyList)
{
    scratch_dir dir;
    write_two_rate_file(dir.path("plus.edf"));
    std::string plain = read_file(dir.path("plus.edf"));
    // The reserved field opens with the five-character EDF+ mark. Five spaces in its place make
    // the file plain EDF, and keeping the length leaves the rest of the header and the data where
    // they were.
    plain.replace(edf_field_reserved.offset, 5, "     ");
    write_file(dir.path("plain.edf"), plain);
    struct empty_case {
        std::vector<std::string> options;
        std::string out;
    };
    // The text and CSV forms still print their heading, and JSON is an empty array rather than no
    // output, so a parser gets something valid.
    const std::vector<empty_case> cases = {{{}, "onset/s  duration/s  text\n"}, {{"--json"}, "[]\n"}, {{"--csv"}, "onset,duration,text\n"}};
    for (const char* name : {"plus.edf", "plain.edf"}) {
        for (const empty_case& c : cases) {
            std::vector<std::string> words{"annotations", dir.path(name)};
            words.insert(words.end(), c.options.begin(), c.options.end());
            SCOPED_TRACE(words.back());
            process_result run = run_edftool(words);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, c.out);
            // The note has the same "edftool: " beginning as an error, but the status stays 0:
            // having no annotations is not a failure. The whole of standard error is compared, so
            // nothing else may be printed there.
            const std::string says = "edftool: " + dir.path(name) + " holds no annotations" +
                                     (std::string(name) == "plain.edf" ? " (a plain EDF file has none)" : "") + "\n";
            EXPECT_EQ(run.err, says);
        }
    }
}

// The start in ISO 8601: the header's date and time with the first record's fraction added,
// which may be negative and then reach back into the day before.
TEST(Info, JsonGivesTheStartInIso8601WithItsFraction)
{
    // date and time are header text, day.month.year with two-digit years and hour.minute.second. A
    // tick is 100 ns, ten million to the second.
    struct start_case {
        const char* date;
        const char* time;
        int64_t fraction;  // ticks
        const char* iso;
    };
    // Trailing zeros are dropped: 5000000 ticks give ".5", and 0 gives no fraction at all. In the
    // last row -2500000 ticks are -0.25 s, which takes midnight on 1 January 2000 back to
    // 23:59:59.75 on 31 December 1999, so day, month and year all have to borrow.
    const std::vector<start_case> cases = {
        {"22.12.26", "16.12.16", 1234567, "2026-12-22T16:12:16.1234567"},
        {"22.12.26", "16.12.16", 0, "2026-12-22T16:12:16"},
        {"22.12.26", "16.12.16", 5000000, "2026-12-22T16:12:16.5"},
        {"01.01.00", "00.00.00", -2500000, "1999-12-31T23:59:59.75"},
    };
    scratch_dir dir;
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.iso);
        edf_test::file_builder file(edf_test::file_kind::edf_plus);
        file.start(c.date, c.time).recording("Startdate X X X X").start_fraction(c.fraction);
        const std::vector<uint8_t> bytes = file.bytes();
        // Built from the two iterators, so zero bytes in the file are kept. Each case overwrites
        // the file of the one before.
        write_file(dir.path("start.edf"), std::string(bytes.begin(), bytes.end()));
        process_result info = run_edftool({"info", "--json", dir.path("start.edf")});
        ASSERT_EQ(info.status, 0) << info.err;
        nlohmann::json facts = nlohmann::json::parse(info.out);
        EXPECT_EQ(facts["start"], c.iso);
        // The fraction is also given by itself, with its sign: -0.25 for the last case, although
        // the start there shows .75.
        EXPECT_EQ(facts["start_fraction_seconds"], static_cast<double>(c.fraction) / 1e7);
        // The test sets no number of records, so 3 is what the builder writes by default.
        EXPECT_EQ(facts["record_count"], 3);
    }
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The tags counted here cannot overlap.
size_t count_of(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(Plot, DrawsALanePerSignalAndTheAnnotationsOfTheStretch)
{
    scratch_dir dir;
    record_demo(dir.path("demo.edf"), {"--seconds", "20", "--channels", "4"});
    process_result whole = run_edftool({"plot", dir.path("demo.edf"), "-o", dir.path("whole.svg")});
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::string svg = read_file(dir.path("whole.svg"));
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    // The closing tag and its line break are 7 characters; finding them at the end shows that the
    // picture was written to its end.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(count_of(svg, "<polyline"), 4u);
    // The angle brackets ask for an element's whole text, so ">Pulse<" is not satisfied by a
    // longer label that contains the word.
    for (const char* text : {">Pressure<", ">mmHg<", ">Pulse<", ">CH 4<", ">Fast-flush test<", ">Cough<", ">0 s<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;

    process_result part = run_edftool({"plot", dir.path("demo.edf"), "-o", dir.path("part.svg"), "--signals",
                                       "Pressure", "--from", "8", "--to", "10"});
    ASSERT_EQ(part.status, 0) << part.err;
    svg = read_file(dir.path("part.svg"));
    // One signal was picked, so one lane is left of the four.
    EXPECT_EQ(count_of(svg, "<polyline"), 1u);
    EXPECT_NE(svg.find(">Fast-flush test<"), std::string::npos);  // at 8.4 s
    EXPECT_EQ(svg.find(">Cough<"), std::string::npos);            // at 11.6 s

    // Annotation text may be Latin-1; the picture stays valid UTF-8.
    std::string bytes = read_file(dir.path("demo.edf"));
    // Both texts are 5 bytes long, with E9 standing for an accented e in Latin-1, so nothing after
    // it in the file moves. If the demo no longer held "Cough", replace would throw.
    bytes.replace(bytes.find("Cough"), 5, "C\xE9ugh");
    write_file(dir.path("latin1.edf"), bytes);
    ASSERT_EQ(run_edftool({"plot", dir.path("latin1.edf"), "-o", dir.path("latin1.svg")}).status, 0);
    // E9 followed by "u" is not valid UTF-8, so that one byte becomes the replacement character
    // U+FFFD, written EF BF BD, and the letters around it stay.
    EXPECT_NE(read_file(dir.path("latin1.svg")).find(">C\xEF\xBF\xBDugh<"), std::string::npos);
}

}  // namespace
