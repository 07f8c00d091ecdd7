// A start date that is no calendar date (31.02.27): the reader takes it, check says what is
// wrong with it and in which field, and info never shows another date than the header's.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/edf_builder.h"
#include "tools/tool_process.h"

namespace {

struct date_case {
    const char* date;       // the fixed header's
    const char* recording;  // the EDF+ recording field, whose Startdate must agree
    const char* shown;      // info's start
    const char* iso;        // info --json's start; null when it is no calendar date
    const char* fault;      // what check says, or "" for a calendar date
};

TEST(StartDates, NoCalendarDateIsReportedWithItsFieldAndNeverShownAsAnother)
{
    const std::vector<date_case> cases = {
        {"31.02.27", "Startdate X X X X", "2027-02-31 16:12:16", nullptr, "February 2027 has 28 days"},
        {"31.02.27", "Startdate 31-FEB-2027 X X X", "2027-02-31 16:12:16", nullptr, "February 2027 has 28 days"},
        {"29.02.25", "Startdate X X X X", "2025-02-29 16:12:16", nullptr, "February 2025 has 28 days"},
        {"31.04.99", "Startdate X X X X", "1999-04-31 16:12:16", nullptr, "April 1999 has 30 days"},
        {"29.02.24", "Startdate X X X X", "2024-02-29 16:12:16", "2024-02-29T16:12:16", ""},
        {"29.02.00", "Startdate X X X X", "2000-02-29 16:12:16", "2000-02-29T16:12:16", ""},
    };
    scratch_dir dir;
    for (const date_case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.recording);
        edf_test::file_builder file(edf_test::file_kind::edf_plus);
        file.start(c.date, "16.12.16").recording(c.recording);
        const std::vector<uint8_t> bytes = file.bytes();
        const std::string path = dir.path("start.edf");
        write_file(path, std::string(bytes.begin(), bytes.end()));

        // Not refused: the library's reader opens it, and every sample is there to read.
        process_result check = run_edftool({"check", path});
        EXPECT_EQ(check.status, 0) << check.out;
        const std::string ok = path + ": ok (EDF+, 1 signal, 3 s, 0 annotations)";
        EXPECT_EQ(check.out, ok + (*c.fault ? std::string(", but its start date \"") + c.date +
                                                  "\" (the header's start date field) is no calendar date: " + c.fault
                                            : "") + "\n");

        process_result info = run_edftool({"info", path});
        ASSERT_EQ(info.status, 0) << info.err;
        const std::string start = std::string("  start        ") + c.shown +
                                  (*c.fault ? std::string(" (no calendar date: ") + c.fault + ")" : "") + "\n";
        EXPECT_NE(info.out.find(start), std::string::npos) << info.out;

        process_result json = run_edftool({"info", "--json", path});
        ASSERT_EQ(json.status, 0) << json.err;
        const nlohmann::json facts = nlohmann::json::parse(json.out);
        if (c.iso) {
            EXPECT_EQ(facts["start"], c.iso);
        } else {
            EXPECT_TRUE(facts["start"].is_null()) << facts["start"];
        }
        EXPECT_EQ(facts["header_start_date"], c.date);
        EXPECT_EQ(facts["header_start_time"], "16.12.16");
    }
}

TEST(StartDates, AnonymizeKeepsSuchADateButCannotMoveItByDays)
{
    scratch_dir dir;
    edf_test::file_builder file(edf_test::file_kind::edf_plus);
    file.start("31.02.27", "16.12.16").recording("Startdate 31-FEB-2027 X X X");
    const std::vector<uint8_t> bytes = file.bytes();
    write_file(dir.path("in.edf"), std::string(bytes.begin(), bytes.end()));

    process_result kept = run_edftool({"anonymize", dir.path("in.edf"), "-o", dir.path("kept.edf")});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("start date 2027-02-31 kept"), std::string::npos) << kept.out;
    EXPECT_EQ(read_file(dir.path("kept.edf")).substr(168, 8), "31.02.27");

    process_result moved = run_edftool({"anonymize", dir.path("in.edf"), "-o", dir.path("moved.edf"), "--shift-days", "3"});
    EXPECT_EQ(moved.status, 2);
    EXPECT_NE(moved.err.find("2027-02-31 is no calendar date to count days from"), std::string::npos) << moved.err;
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"in.edf", "kept.edf"}));
}

}  // namespace
