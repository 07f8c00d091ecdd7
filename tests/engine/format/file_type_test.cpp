// The file types both ways: a code comes back from its two facts, and what marks each type in a
// header is told apart from every other type's mark.
#include "engine/format/file_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(FileTypeRoundTrip, EachCodeComesBackFromItsFacts)
{
    std::set<std::string> names;
    for (const int32_t type : {edf_type_edf, edf_type_edf_plus, edf_type_bdf, edf_type_bdf_plus}) {
        EXPECT_EQ(edf_type_of(edf_type_is_bdf(type), edf_type_is_plus(type)), type);
        ASSERT_NE(edf_type_name(type), nullptr);
        names.insert(edf_type_name(type));
    }
    EXPECT_EQ(names, (std::set<std::string>{"EDF", "EDF+", "BDF", "BDF+"}));
    EXPECT_EQ(edf_type_name(-1), nullptr);
    EXPECT_EQ(edf_type_name(4), nullptr);
}

TEST(FileTypeRoundTrip, EachFamilysMarksAreItsOwn)
{
    EXPECT_EQ(std::string(edf_version_text(false), 8), "0       ");
    EXPECT_EQ(std::string(edf_version_text(true), 8), "\xff" "BIOSEMI");
    std::set<std::string> marks;
    for (const bool bdf : {false, true}) {
        for (const bool discontinuous : {false, true}) {
            const std::string mark = edf_plus_mark(bdf, discontinuous);
            EXPECT_EQ(mark.size(), static_cast<size_t>(edf_plus_mark_width));
            EXPECT_EQ(mark.substr(0, 3), bdf ? "BDF" : "EDF");
            marks.insert(mark);
        }
        EXPECT_EQ(std::strlen(edf_annotation_label(bdf)), static_cast<size_t>(edf_annotation_label_length));
        EXPECT_EQ(std::string(edf_annotation_label(bdf)).substr(0, 3), bdf ? "BDF" : "EDF");
    }
    EXPECT_EQ(marks.size(), 4u);
}

}  // namespace
