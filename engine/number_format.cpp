/*
 * Turns integers and reals into decimal text with integer digit extraction, so the result does not
 * depend on the locale. Both integer widths pass through format_integer, and the stream versions
 * format into a local buffer before writing. A real is written as two such integers, the whole
 * part and the billionths, with a point between them.
 */
#include "engine/number_format.h"

#include <cstring>
#include <limits>

namespace {

constexpr int int32_positions = 10;
constexpr int int64_positions = 19;

// Digits of `magnitude` over `positions` decimal positions, highest first, with the
// sign rule and minimum digit count shared by every integer formatter.
int format_integer(char* out, uint64_t magnitude, bool negative, int positions, int min_digits,
                   bool force_sign)
{
    if (min_digits < 0) min_digits = 0;
    int length = 0;
    if (negative) {
        out[length++] = '-';
    } else if (force_sign) {
        out[length++] = '+';
    }
    // Starts at the highest position, at most 10^18, which fits 64 bits. `positions` must cover
    // the magnitude, or the first quotient would exceed 9: 2^31 has 10 digits and 2^63 has 19.
    uint64_t power = 1;
    for (int p = 1; p < positions; ++p) power *= 10;
    bool started = false;
    for (int position = positions; position >= 1; --position, power /= 10) {
        const auto digit = static_cast<char>(magnitude / power);
        magnitude %= power;
        // Leading zeros are skipped until a nonzero digit or the minimum width is reached: 42 with
        // min_digits 4 starts at position 4 and gives "0042".
        if (digit != 0 || started || position <= min_digits) {
            out[length++] = static_cast<char>('0' + digit);
            started = true;
        }
    }
    // Zero with no minimum width has produced no digit yet.
    if (!started) out[length++] = '0';
    out[length] = '\0';
    return length;
}

uint64_t magnitude_of(int64_t value)
{
    // Negating in unsigned arithmetic keeps the most negative value defined.
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

int write_text(std::FILE* stream, const char* text, int length)
{
    std::fwrite(text, 1, static_cast<size_t>(length), stream);  // stream errors are not reported
    return length;
}

int copy_text(char* out, const char* text)
{
    std::strcpy(out, text);
    return static_cast<int>(std::strlen(text));
}

}  // namespace

int edf_print_int(std::FILE* stream, int32_t value, int min_digits, bool force_sign)
{
    char text[edf_int64_text_size];
    const int length = format_integer(text, magnitude_of(value), value < 0, int32_positions,
                                      min_digits, force_sign);
    return write_text(stream, text, length);
}

int edf_print_int64(std::FILE* stream, int64_t value, int min_digits, bool force_sign)
{
    char text[edf_int64_text_size];
    return write_text(stream, text, edf_format_int64(text, value, min_digits, force_sign));
}

int edf_format_int64(char* out, int64_t value, int min_digits, bool force_sign)
{
    return format_integer(out, magnitude_of(value), value < 0, int64_positions, min_digits,
                          force_sign);
}

int edf_format_double(char* out, double value)
{
    constexpr double int32_limit = 2147483648.0;
    // NaN must be caught first: it fails each range test below, and converting it to an integer is
    // undefined.
    if (value != value) return copy_text(out, "nan");
    constexpr double largest = std::numeric_limits<double>::max();
    // The two range tests keep the cast to int32_t defined; only an infinity exceeds the largest
    // finite double.
    if (value >= int32_limit) return copy_text(out, value > largest ? "inf" : "2147483647");
    if (value <= -int32_limit) return copy_text(out, value < -largest ? "-inf" : "-2147483647");

    const auto whole = static_cast<int32_t>(value);
    const double fraction = value - whole;
    int length = 0;
    // The sign comes from the value, because the whole part of -0.5 is 0 and has lost it.
    if (value < 0) out[length++] = '-';
    length += format_integer(out + length, magnitude_of(whole), false, int32_positions, 0, false);

    auto billionths = static_cast<int32_t>(1e9 * fraction);
    if (billionths < 0) billionths = -billionths;
    if (billionths == 0) return length;
    out[length++] = '.';
    // Nine digits keep the zeros after the point: 0.015625 gives 15625000, written as "015625000"
    // and then trimmed to "015625".
    length += format_integer(out + length, static_cast<uint64_t>(billionths), false,
                             int32_positions, 9, false);
    // format_integer writes nine digits here: billionths < 10^9.
    while (out[length - 1] == '0') --length;
    out[length] = '\0';
    return length;
}
