// Header text to printable ASCII: every byte's look-alike, and text already printable stays as it is.
#include "engine/format/code_page_1252.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(CodePage1252, SanitiseMapsEveryByteToPrintableAscii)
{
    const std::pair<int, char> cases[] = {
        {0, ' '},   {9, ' '},   {31, ' '},  {32, ' '},  {65, 'A'},  {126, '~'}, {127, ' '},
        {128, 'E'}, {129, ' '}, {130, ','}, {138, 'S'}, {146, '\''}, {152, '~'}, {159, 'Y'},
        {160, ' '}, {170, ' '}, {171, '<'}, {181, 'u'}, {191, '?'}, {192, 'A'}, {197, 'A'},
        {198, 'E'}, {215, 'x'}, {216, 'O'}, {222, 'I'}, {223, 's'}, {233, 'e'}, {247, '-'},
        {248, '0'}, {254, 't'}, {255, 'y'},
    };
    for (const auto& c : cases) {
        char text[2] = {static_cast<char>(c.first), 'q'};
        edf_sanitize_text(text, 1);
        EXPECT_EQ(text[0], c.second) << c.first;
        EXPECT_EQ(text[1], 'q');  // only `length` bytes are touched
    }
    for (int byte = 0; byte < 256; ++byte) {
        char text[1] = {static_cast<char>(byte)};
        edf_sanitize_text(text, 1);
        EXPECT_TRUE(text[0] >= 32 && text[0] <= 126) << byte;
    }
}

// What the writer makes of any text reads back as itself: printable ASCII passes unchanged.
TEST(CodePage1252RoundTrip, PrintableTextStaysAsItIs)
{
    for (int byte = 0; byte < 256; ++byte) {
        char once[1] = {static_cast<char>(byte)};
        edf_sanitize_text(once, 1);
        char twice[1] = {once[0]};
        edf_sanitize_text(twice, 1);
        EXPECT_EQ(twice[0], once[0]) << byte;
        if (byte >= 32 && byte <= 126) {
            EXPECT_EQ(once[0], static_cast<char>(byte)) << byte;
        }
    }
}

}  // namespace
