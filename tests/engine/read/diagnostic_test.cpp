// The optional diagnostic of a refused open: which rule, where, what the field holds and what
// the format requires, in one line; it never changes the result code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/format/header_layout.h"
#include "engine/read/diagnostic.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "support/reader.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// The text is cut to the buffer, as the last test shows with 8 bytes, so an expected message of
// more than 511 characters could not match.
std::string message_of(const edf_diagnostic& diagnostic)
{
    char text[512];
    edf_describe_diagnostic(&diagnostic, text, sizeof text);
    return text;
}

struct diagnosed_case {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
    std::string rule;
    std::string message;
};

std::vector<diagnosed_case> cases()
{
    std::vector<diagnosed_case> rows;

    file_builder four(file_kind::edf);
    // The builder starts with one signal, so three more make four; the message counts from 0, and
    // its signal 3 is the last.
    for (int i = 0; i < 3; ++i) four.add_signal(edf_test::signal_fields{});
    std::vector<uint8_t> digital = four.bytes();
    edf_test::put_signal_field(digital, edf_field_digital_max, 4, 3, "40000");
    rows.push_back({"digital_max", digital, edf_error_format, "digital-max-range",
                    "signal 3 'EEG Fp1': digital maximum \"40000\": within -32768..32767"});

    file_builder late(file_kind::edf_plus);
    // Records also count from 0 and last one second here: record 16 starts at +16, so record 17
    // must say +17, and +18 breaks the sequence.
    late.records(20).annotation_bytes(17, edf_test::tal("+18", {""}));
    rows.push_back({"record_onset", late.bytes(), edf_error_format, "record-onset",
                    "signal 1 'EDF Annotations', data record 17: time-keeping onset \"+18\": +17 (the previous "
                    "record's onset plus one record duration)"});

    std::vector<uint8_t> longer = file_builder(file_kind::bdf).bytes();
    // The header stays as built, so the 12 appended bytes are the whole surplus the message
    // reports.
    longer.insert(longer.end(), 12, 0);
    rows.push_back({"file_size", longer, edf_error_format, "file-size",
                    "file size: file is 12 bytes longer than its header declares (602 bytes)"});

    std::vector<uint8_t> date = file_builder(file_kind::edf).bytes();
    // Day and punctuation are good, so the month rule answers and not the form rule.
    edf_test::put_field(date, edf_field_start_date, "01.13.99");
    rows.push_back({"start_date", date, edf_error_format, "start-date-month",
                    "start date \"01.13.99\": a month of 01..12"});

    rows.push_back({"short", std::vector<uint8_t>(10, '0'), edf_error_short_header, "header-short",
                    "header: 256 bytes of header, the file has 10"});

    // The literal is split because a hex escape takes every hex digit that follows: "\x14A" would
    // be one escape, not the byte 0x14 and the letter A. The onset is wrong because no digit
    // follows its point.
    std::vector<uint8_t> tal = file_builder(file_kind::edf_plus).annotate(2, std::string("+2.\x14" "A\x14", 6) + '\0').bytes();
    rows.push_back({"onset", tal, edf_error_format, "onset-form",
                    "signal 1 'EDF Annotations', data record 2: annotation onset \"+2.\": '+' or '-', then digits "
                    "with at most one inner '.'"});
    return rows;
}

TEST(Diagnostic, NamesTheRuleTheFieldAndTheRequirement)
{
    for (const diagnosed_case& row : cases()) {
        edf_test::opened_file file(row.bytes);
        EXPECT_EQ(file.kind(), row.code) << row.name;
        EXPECT_EQ(file.diagnostic().code, row.code) << row.name;
        EXPECT_EQ(file.diagnostic().rule, row.rule) << row.name;
        EXPECT_EQ(message_of(file.diagnostic()), row.message) << row.name;

        // The same file without a diagnostic gives the same code.
        edf_test::temp_file path(row.bytes);
        std::unique_ptr<edf_header> header(new edf_header());
        EXPECT_EQ(edf_open_for_reading(path.c_str(), header.get(), 2), -1) << row.name;
        // A refused open returns just -1 and leaves the particular code in file_kind. The unary
        // plus passes EXPECT_EQ a copy of the value, since the macro would otherwise bind a
        // reference to the member.
        EXPECT_EQ(+header->file_kind, row.code) << row.name;
    }
}

TEST(Diagnostic, CoversTheRefusalsOfTheOpenItself)
{
    edf_diagnostic diagnostic{};
    std::unique_ptr<edf_header> header(new edf_header());
    // Mode 7 is what gets reported, not edf_error_file_open, so the result does not depend on a
    // file of this name being there.
    EXPECT_EQ(edf_open_for_reading_diagnosed("x.edf", header.get(), 7, &diagnostic), -1);
    EXPECT_EQ(diagnostic.code, edf_error_annotation_mode);
    EXPECT_STREQ(diagnostic.rule, "annotation-mode");

    edf_test::temp_file missing;
    // The diagnostic still holds the mode refusal, so this also shows that a later refusal
    // replaces the earlier code.
    EXPECT_EQ(edf_open_for_reading_diagnosed(missing.c_str(), header.get(), 2, &diagnostic), -1);
    EXPECT_EQ(diagnostic.code, edf_error_file_open);
}

TEST(Diagnostic, EscapesBytesAndCutsLongTexts)
{
    edf_diagnostic diagnostic{};
    edf_refuse(&diagnostic, edf_error_format, "rule", "field", "needs");
    // Five bytes go in: the letter, two unprintable bytes that become upper-case hex escapes, and
    // two trailing spaces that are dropped.
    edf_diagnose_found(&diagnostic, "a\x01\xff  ", 5);
    EXPECT_STREQ(diagnostic.found, "a\\x01\\xFF");
    const std::string long_text(300, 'z');
    edf_diagnose_found(&diagnostic, long_text.data(), long_text.size());
    // The 4 is three dots plus the terminating NUL, so a cut text fills the array exactly.
    EXPECT_EQ(std::string(diagnostic.found), std::string(sizeof diagnostic.found - 4, 'z') + "...");
    char small[8];
    // The result counts the characters written, 7 plus the NUL in 8 bytes, not the length of the
    // whole message.
    EXPECT_EQ(edf_describe_diagnostic(&diagnostic, small, sizeof small), 7u);
    EXPECT_STREQ(small, "field \"");
}

}  // namespace
