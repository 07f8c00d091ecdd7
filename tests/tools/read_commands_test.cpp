// export, annotations and plot, run on files made by the engine's writer and by the tool's
// record command.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

// Rates of 4 and 3 samples a second share only every whole second: each row holds the
// samples taken at its instant, and nothing where a signal has none.
TEST(Export, RowsFollowTheUnionOfSampleTimesOfSignalsWithDifferentRates)
{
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
    ASSERT_EQ(part.status, 0) << part.err;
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
    ASSERT_EQ(lines.size(), 251u);
    EXPECT_EQ(lines[0], "time (s),Pressure (mmHg),Pulse (V),CH 3 (mV)");
    EXPECT_EQ(lines[1].substr(0, 6), "1.000,");
    EXPECT_EQ(lines[250].substr(0, 6), "1.996,");
    for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
}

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
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0]["onset"], 0.0);
    EXPECT_EQ(list[0]["text"], "Recording started");
    EXPECT_TRUE(list[0]["duration"].is_null());
    bool flush_seen = false;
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
    ASSERT_EQ(csv_lines.size(), list.size() + 1);
    EXPECT_EQ(csv_lines[0], "onset,duration,text");
    EXPECT_EQ(csv_lines[1], "0,,Recording started");
    std::vector<std::string> text_lines = lines_of(text.out);
    ASSERT_EQ(text_lines.size(), list.size() + 1);
    EXPECT_NE(text_lines[1].find("Recording started"), std::string::npos);
}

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
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(count_of(svg, "<polyline"), 4u);
    for (const char* text : {">Pressure<", ">mmHg<", ">Pulse<", ">CH 4<", ">Fast-flush test<", ">Cough<", ">0 s<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;

    process_result part = run_edftool({"plot", dir.path("demo.edf"), "-o", dir.path("part.svg"), "--signals",
                                       "Pressure", "--from", "8", "--to", "10"});
    ASSERT_EQ(part.status, 0) << part.err;
    svg = read_file(dir.path("part.svg"));
    EXPECT_EQ(count_of(svg, "<polyline"), 1u);
    EXPECT_NE(svg.find(">Fast-flush test<"), std::string::npos);  // at 8.4 s
    EXPECT_EQ(svg.find(">Cough<"), std::string::npos);            // at 11.6 s

    // Annotation text may be Latin-1; the picture stays valid UTF-8.
    std::string bytes = read_file(dir.path("demo.edf"));
    bytes.replace(bytes.find("Cough"), 5, "C\xE9ugh");
    write_file(dir.path("latin1.edf"), bytes);
    ASSERT_EQ(run_edftool({"plot", dir.path("latin1.edf"), "-o", dir.path("latin1.svg")}).status, 0);
    EXPECT_NE(read_file(dir.path("latin1.svg")).find(">C\xEF\xBF\xBDugh<"), std::string::npos);
}

}  // namespace
