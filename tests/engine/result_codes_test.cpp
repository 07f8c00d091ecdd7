// Every result code the engine gives has words of its own.
#include "engine/result_codes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

TEST(ResultText, EveryCodeHasWordsOfItsOwn)
{
    // This list is kept by hand. A code added to the engine's table must be added here too, or the
    // size comparison at the end fails.
    const int32_t codes[] = {
        edf_ok, edf_error_argument, edf_error_file_open, edf_error_format, edf_error_too_many_files,
        edf_error_short_header, edf_error_already_open, edf_error_file_type, edf_error_signal_count,
        edf_error_discontinuous, edf_error_annotation_mode, edf_error_write, edf_error_path_length,
        edf_error_not_regular, edf_error_annotations_dropped, edf_error_header_signal_count_low,
        edf_error_header_signal_count_high, edf_error_header_samples_per_record, edf_error_header_digital_equal,
        edf_error_header_digital_inverted, edf_error_header_physical_equal, edf_error_header_physical_limit,
        edf_error_header_record_size,
    };
    // -8 is not among the codes, so it yields the fallback text. A listed code that returns the
    // same text has no entry of its own.
    const std::string unknown = edf_result_text(-8);
    std::set<std::string> words;
    for (const int32_t code : codes) {
        const std::string text = edf_result_text(code);
        EXPECT_NE(text, unknown) << code;
        // The set drops repeated texts, so two codes sharing the same words make it smaller than
        // the list.
        words.insert(text);
    }
    EXPECT_EQ(words.size(), sizeof codes / sizeof codes[0]);
    EXPECT_EQ(std::size(edf_result_table), sizeof codes / sizeof codes[0]);
    EXPECT_STREQ(edf_result_text(edf_error_already_open), "it is already open");
}

}  // namespace
