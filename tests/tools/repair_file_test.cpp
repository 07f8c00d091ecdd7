// Repair as a library call (edftool/repair_file.h), as a binding makes it: the report in plain
// structs, a dry run that writes nothing, the parts of a split, and a refusal as a verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edftool/repair_file.h"
#include "support/edf_builder.h"
#include "tools/tool_process.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(RepairFile, ReportsInPlainStructsAndADryRunWritesNothing)
{
    scratch_dir dir;
    file_builder file(file_kind::edf_plus);
    file.records(3);
    std::string bytes = as_text(file.bytes());
    bytes.resize(bytes.size() - 5);  // the last record cut short
    write_file(dir.path("in.edf"), bytes);

    repair_request request;
    request.input = dir.path("in.edf");
    request.output = dir.path("out.edf");
    request.dry_run = true;
    const repair_report dry = repair_file(request);
    ASSERT_EQ(dry.verdict, repair_verdict::repaired) << dry.reason;
    EXPECT_EQ(dry.kept_records, 2);
    EXPECT_EQ(dry.cut_bytes, file.record_bytes() - 5);
    ASSERT_EQ(dry.changes.size(), 1u);
    EXPECT_EQ(dry.changes[0].field, "number of data records");
    EXPECT_EQ(dry.changes[0].before, "3");
    EXPECT_EQ(dry.changes[0].after, "2");
    ASSERT_EQ(dry.parts.size(), 1u);
    EXPECT_EQ(dry.parts[0].path, dir.path("out.edf"));
    EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"in.edf"});

    request.dry_run = false;
    const repair_report done = repair_file(request);
    EXPECT_EQ(done.verdict, repair_verdict::repaired);
    EXPECT_EQ(done.kept_records, 2);
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"in.edf", "out.edf"}));
    EXPECT_EQ(read_file(dir.path("in.edf")), bytes);

    request.input = dir.path("out.edf");
    request.output = dir.path("again.edf");
    EXPECT_EQ(repair_file(request).verdict, repair_verdict::opens);
}

TEST(RepairFile, ARefusalIsAVerdictWithItsReasonAndAdvice)
{
    scratch_dir dir;
    file_builder file(file_kind::bdf_plus);
    file.signal(0).physical_max = file.signal(0).physical_min;
    write_file(dir.path("in.bdf"), as_text(file.bytes()));
    repair_request request;
    request.input = dir.path("in.bdf");
    const repair_report report = repair_file(request);
    EXPECT_EQ(report.verdict, repair_verdict::refused);
    EXPECT_NE(report.reason.find("physical maximum"), std::string::npos) << report.reason;
    EXPECT_FALSE(report.advice.empty());
    EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"in.bdf"});
}

}  // namespace
