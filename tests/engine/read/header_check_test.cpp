// The header check over bytes: the record count an unfinished recording leaves, and bytes that
// end before the header they declare.
#include "engine/read/header_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/format/header_layout.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"

namespace {

using edf_test::file_builder;

// Runs the header check on bytes held in memory and compares the returned code, the diagnostic's
// rule and the fields left in an edf_file. A check writes into a zeroed record of its own, whose
// destructor frees the signal array even after a refusal; freeing a null array does nothing. The
// builder supplies a valid header, which a test then spoils in one way: a field or the length.
struct checked_record {
    edf_file file{};
    ~checked_record() { std::free(file.signals); }
};

TEST(HeaderCheckBytes, AnUnfinishedRecordingsCountIsLeftToTheCaller)
{
    std::vector<uint8_t> header = file_builder(edf_test::file_kind::bdf_plus).header();
    edf_test::put_field(header, edf_field_record_count, "-1");
    checked_record finished, unfinished;
    edf_diagnostic diagnostic{};
    EXPECT_EQ(edf_check_header_bytes(header.data(), header.size(), &finished.file, edf_record_count_rule::finished,
                                     &diagnostic),
              edf_error_format);
    EXPECT_STREQ(diagnostic.rule, "record-count-range");
    // The same bytes pass under the other rule, with the header's fields filled in despite the
    // count of -1.
    EXPECT_EQ(edf_check_header_bytes(header.data(), header.size(), &unfinished.file, edf_record_count_rule::unfinished),
              0);
    EXPECT_EQ(unfinished.file.header_bytes, static_cast<int32_t>(header.size()));
    EXPECT_EQ(unfinished.file.annotation_signal_count, 1);
}

TEST(HeaderCheckBytes, BytesEndingBeforeTheDeclaredHeaderAreShort)
{
    const std::vector<uint8_t> header = file_builder(edf_test::file_kind::edf_plus).header();
    // The fixed 256 bytes declare the size: at 0 or 255 it is unknown and header_bytes stays 0,
    // from 256 on it is reported despite the refusal.
    for (const size_t length : {size_t{0}, size_t{255}, size_t{256}, header.size() - 1}) {
        checked_record record;
        edf_diagnostic diagnostic{};
        EXPECT_EQ(edf_check_header_bytes(header.data(), length, &record.file, edf_record_count_rule::finished, &diagnostic),
                  edf_error_short_header)
            << length;
        EXPECT_STREQ(diagnostic.rule, "header-short") << length;
        EXPECT_EQ(record.file.header_bytes, length < 256 ? 0 : static_cast<int32_t>(header.size())) << length;
    }
}

}  // namespace
