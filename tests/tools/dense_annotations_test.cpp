// A file dense with annotations: annotations lists every one in each form, written as they are
// fetched; plot draws them as a density band with their count, in a picture whose size does not
// grow with their number. (What memory either takes is measured in the benchmark.)
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

constexpr int records = 300, per_record = 1000, annotations = records * per_record;

class DenseAnnotations : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new scratch_dir;
        write_annotated_file(dir_->path("dense.edf"), records, per_record);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string file() { return dir_->path("dense.edf"); }
    static scratch_dir* dir_;
};

scratch_dir* DenseAnnotations::dir_ = nullptr;

// Annotation n lies at n / 1000 s, written with the digits it needs: "1.23".
std::string onset_of(int n)
{
    std::string text = std::to_string(n / per_record) + "." + std::to_string(per_record + n % per_record).substr(1);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

TEST_F(DenseAnnotations, EveryFormListsEachOneInOrder)
{
    process_result text = run_edftool({"annotations", file()});
    process_result csv = run_edftool({"annotations", file(), "--csv"});
    process_result json = run_edftool({"annotations", file(), "--json"});
    for (const process_result* run : {&text, &csv, &json}) {
        ASSERT_EQ(run->status, 0) << run->err;
        EXPECT_EQ(run->err, "");
    }

    const std::vector<std::string> table = lines_of(text.out);
    ASSERT_EQ(table.size(), size_t{annotations} + 1);
    // The onset column is as wide as its widest cell, "299.999", in every line.
    EXPECT_EQ(table[0], "onset/s  duration/s  text");
    EXPECT_EQ(table[1], "      0           -  Mark 0");
    EXPECT_EQ(table[1235], "  1.234           -  Mark 1234");
    EXPECT_EQ(table.back(), "299.999           -  Mark 299999");

    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), size_t{annotations} + 1);
    EXPECT_EQ(rows[0], "onset,duration,text");
    for (int n : {0, 7, 1230, 45678, annotations - 1})
        EXPECT_EQ(rows[static_cast<size_t>(n) + 1], onset_of(n) + ",,Mark " + std::to_string(n));

    const nlohmann::ordered_json list = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(list.size(), size_t{annotations});
    for (int n : {0, 1234, annotations - 1}) {
        EXPECT_EQ(list[static_cast<size_t>(n)]["text"], "Mark " + std::to_string(n));
        EXPECT_EQ(list[static_cast<size_t>(n)]["onset"], n / 1000.0);
        EXPECT_TRUE(list[static_cast<size_t>(n)]["duration"].is_null());
    }
    // Laid out as one document of them would be.
    EXPECT_TRUE(json.out == list.dump(2) + "\n");  // not EXPECT_EQ: its diff of 1.5 million lines
}

TEST_F(DenseAnnotations, PlotDrawsADensityBandWithTheirCount)
{
    process_result whole = run_edftool({"plot", file(), "-o", dir_->path("whole.svg")});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string svg = read_file(dir_->path("whole.svg"));
    EXPECT_NE(svg.find(">300,000 annotations in this stretch, too many to label"), std::string::npos);
    EXPECT_NE(svg.find("class=\"band\""), std::string::npos);
    EXPECT_EQ(svg.find("Mark 1234<"), std::string::npos) << "no label of its own";
    EXPECT_EQ(svg.find("class=\"flag\""), std::string::npos);
    EXPECT_LT(svg.size(), 1000000u) << "at most a bar per pixel column";
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

    // A stretch with few enough of them labels each one.
    process_result part = run_edftool({"plot", file(), "-o", dir_->path("part.svg"), "--from", "12", "--to", "12.2"});
    ASSERT_EQ(part.status, 0) << part.err;
    const std::string labelled = read_file(dir_->path("part.svg"));
    EXPECT_NE(labelled.find(">Mark 12000<"), std::string::npos);
    EXPECT_NE(labelled.find(">Mark 12199<"), std::string::npos);
    EXPECT_EQ(labelled.find(">Mark 12200<"), std::string::npos);
    EXPECT_EQ(labelled.find("class=\"band\""), std::string::npos);
}

}  // namespace
