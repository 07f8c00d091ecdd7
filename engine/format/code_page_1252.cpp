/*
 * Replaces text bytes in place through a 256-entry table built at compile time. build fills the
 * table with defaults and then lays the rows of high_bytes over it, counting how often each byte
 * is covered. A static_assert on those counts stops the build when an edited row leaves a gap or
 * an overlap in the upper half.
 */
#include "engine/format/code_page_1252.h"

namespace {

// One run of bytes, first and last included, that share a replacement; a single byte has both
// equal.
struct look_alike {
    unsigned char ascii;
    unsigned char first;
    unsigned char last;
};

// Bytes 128 to 255, each in exactly one row.
constexpr look_alike high_bytes[] = {
    {' ', 129, 129}, {' ', 141, 141}, {' ', 143, 144}, {' ', 153, 153}, {' ', 157, 157},
    {' ', 160, 170}, {' ', 172, 179}, {' ', 182, 186}, {' ', 188, 190},
    {'"', 132, 132}, {'"', 147, 148},
    {'\'', 146, 146}, {'\'', 180, 180},
    {'+', 134, 135},
    {',', 130, 130},
    {'-', 150, 151}, {'-', 247, 247},
    {'.', 133, 133}, {'.', 149, 149},
    {'0', 248, 248},
    {'<', 139, 139}, {'<', 171, 171},
    {'>', 155, 155}, {'>', 187, 187},
    {'?', 191, 191},
    {'A', 192, 197},
    {'C', 199, 199},
    {'D', 208, 208},
    {'E', 128, 128}, {'E', 140, 140}, {'E', 198, 198}, {'E', 200, 203},
    {'F', 131, 131},
    {'I', 204, 207}, {'I', 222, 222},
    {'N', 209, 209},
    {'O', 210, 214}, {'O', 216, 216},
    {'S', 138, 138},
    {'U', 217, 220},
    {'Y', 159, 159}, {'Y', 221, 221},
    {'Z', 142, 142},
    {'^', 136, 136},
    {'`', 145, 145},
    {'a', 224, 229},
    {'c', 231, 231},
    {'d', 240, 240},
    {'e', 156, 156}, {'e', 230, 230}, {'e', 232, 235},
    {'i', 236, 239},
    {'m', 137, 137},
    {'n', 241, 241},
    {'o', 242, 246},
    {'s', 154, 154}, {'s', 223, 223},
    {'t', 254, 254},
    {'u', 181, 181}, {'u', 249, 252},
    {'x', 215, 215},
    {'y', 253, 253}, {'y', 255, 255},
    {'z', 158, 158},
    {'~', 152, 152},
};

struct table {
    unsigned char ascii[256];
    int rows_covering[256];  // compile-time check that the rows cover every high byte once
};

constexpr table build()
{
    table t{};
    for (int byte = 0; byte < 256; ++byte) {
        // Bytes from 128 up also start as spaces here, so a missing row would go unnoticed in the
        // text; the coverage count is what reveals it.
        t.ascii[byte] = (byte >= 32 && byte <= 126) ? static_cast<unsigned char>(byte) : ' ';
    }
    for (const look_alike& row : high_bytes) {
        // An int counter is needed: an unsigned char could not pass 255, and the row ending there
        // would loop forever.
        for (int byte = row.first; byte <= row.last; ++byte) {
            t.ascii[byte] = row.ascii;
            ++t.rows_covering[byte];
        }
    }
    return t;
}

constexpr table printable = build();

constexpr bool every_high_byte_once()
{
    for (int byte = 128; byte < 256; ++byte) {
        if (printable.rows_covering[byte] != 1) return false;
    }
    return true;
}
static_assert(every_high_byte_once(), "each byte from 128 to 255 has exactly one look-alike");

}  // namespace

void edf_sanitize_text(char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        // Where char is signed, byte 233 reads as -23; the cast restores the index 233, whose
        // entry is 'e'. A NUL within the length becomes a space too.
        text[i] = static_cast<char>(printable.ascii[static_cast<unsigned char>(text[i])]);
    }
}
