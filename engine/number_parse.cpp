/*
 * Validates header number texts and converts them without the locale. The two validators return 0
 * for a good text, while the converters report no error: they stop at the first character that
 * does not fit and use what they have read, so strict callers validate first. Reals reuse the
 * integer conversion for the whole part, and read_exponent serves the validator, the real
 * conversion and the duration parser. Durations stay in integers throughout.
 */
#include "engine/number_parse.h"

#include <cstddef>
#include <limits>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'e' || c == 'E'; }

bool only_spaces_from(const char* text, size_t i)
{
    while (text[i] == ' ') ++i;
    return text[i] == '\0';
}

// Exponents beyond this make every double overflow or vanish anyway.
constexpr int exponent_limit = 400;

// Reads an exponent "e[+-]digits" at text[i]; returns false (and leaves i) when there is none.
bool read_exponent(const char* text, size_t& i, int& exponent)
{
    // Works on a copy of the index, so a letter without digits, as in "1E" or "1E+", leaves the
    // caller's position on the letter.
    size_t j = i;
    if (!is_exponent_letter(text[j])) return false;
    ++j;
    bool negative = false;
    if (is_sign(text[j])) negative = text[j++] == '-';
    if (!is_digit(text[j])) return false;
    int value = 0;
    while (is_digit(text[j])) {
        // Growth stops at the limit but digits are still consumed, so a long exponent cannot
        // overflow: the value peaks at 3999 before it is clamped to 400.
        if (value < exponent_limit) value = value * 10 + (text[j] - '0');
        ++j;
    }
    if (value > exponent_limit) value = exponent_limit;
    exponent = negative ? -value : value;
    i = j;
    return true;
}

// 10^exponent by repeated multiplication: exact up to 10^22 and the same on every platform.
double power_of_ten(int exponent)
{
    double power = 1.0;
    for (int k = 0; k < exponent; ++k) power *= 10.0;
    return power;
}

}  // namespace

int edf_is_integer_text(const char* text)
{
    size_t i = 0;
    if (is_sign(text[i])) ++i;
    const size_t first_digit = i;
    while (is_digit(text[i])) ++i;
    // A sign alone, an empty text or leading spaces end here.
    if (i == first_digit) return 1;  // no digit
    return only_spaces_from(text, i) ? 0 : 1;
}

int edf_is_number_text(const char* text)
{
    size_t i = 0;
    if (is_sign(text[i])) ++i;
    int digits = 0;
    int points = 0;
    for (;; ++i) {
        if (is_digit(text[i])) {
            ++digits;
        } else if (text[i] == '.') {
            if (++points > 1) return 1;  // a second point
        } else {
            break;
        }
    }
    // Both "5." and ".5" pass, since the digit may stand on either side of the point; "." alone
    // does not.
    if (digits == 0) return 1;  // a mantissa needs a digit
    if (is_exponent_letter(text[i])) {
        int exponent = 0;
        if (!read_exponent(text, i, exponent)) return 1;  // letter without digits
    }
    return only_spaces_from(text, i) ? 0 : 1;
}

int32_t edf_text_to_int(const char* text)
{
    constexpr int64_t cap = int64_t{1} << 31;  // enough to tell INT32_MIN from overflow
    size_t i = 0;
    while (text[i] == ' ') ++i;
    bool negative = false;
    if (is_sign(text[i])) negative = text[i++] == '-';
    int64_t magnitude = 0;
    for (; is_digit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Pinned just above the cap, the next step computes about 2^31 x 10, which 64 bits hold,
        // however many digits follow.
        if (magnitude > cap) magnitude = cap + 1;
    }
    // At exactly 2^31 the negative result is INT32_MIN itself, while the positive one saturates to
    // INT32_MAX.
    if (negative) return magnitude >= cap ? std::numeric_limits<int32_t>::min()
                                          : static_cast<int32_t>(-magnitude);
    return magnitude >= cap ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

double edf_text_to_double(const char* text)
{
    constexpr int max_fraction_digits = 9;
    double value = static_cast<double>(edf_text_to_int(text));

    size_t i = 0;
    while (text[i] == ' ') ++i;
    // The sign is read again for the fraction, because the whole part of "-0.5" is 0 and carries
    // none. For "-1.25" the sum is -1 + -25/100.
    bool negative = false;
    if (is_sign(text[i])) negative = text[i++] == '-';
    while (is_digit(text[i])) ++i;
    if (text[i] == '.') {
        ++i;
        int32_t numerator = 0;
        int32_t power = 1;
        for (int counted = 0; is_digit(text[i]); ++i) {
            // Nine digits keep the numerator and 10^9 within 32 bits. Later digits are still
            // stepped over, so that the index reaches an exponent behind them.
            if (counted++ < max_fraction_digits) {
                numerator = numerator * 10 + (text[i] - '0');
                power *= 10;
            }
        }
        if (power > 1) {
            const int32_t signed_numerator = negative ? -numerator : numerator;
            value += static_cast<double>(signed_numerator) / static_cast<double>(power);
        }
    }
    int exponent = 0;
    // Zero stays zero whatever its exponent (0E400 is not infinity times zero).
    if (read_exponent(text, i, exponent) && value != 0.0) {
        // Negative exponents divide, since 10^-n has no exact double while 10^n has one up to n =
        // 22.
        value = exponent >= 0 ? value * power_of_ten(exponent) : value / power_of_ten(-exponent);
    }
    return value;
}

int64_t edf_duration_to_ticks(const char* field)
{
    constexpr size_t field_width = 8;
    size_t end = 0;
    while (end < field_width && field[end] != ' ' && field[end] != '\0') ++end;

    size_t i = 0;
    bool negative = false;
    if (i < end && is_sign(field[i])) negative = field[i++] == '-';
    // At most 7 digits fit beside a sign or point, so the mantissa never overflows.
    int64_t mantissa = 0;
    int fraction_digits = 0;
    bool after_point = false;
    for (; i < end; ++i) {
        if (is_digit(field[i])) {
            mantissa = mantissa * 10 + (field[i] - '0');
            if (after_point) ++fraction_digits;
        } else if (field[i] == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    // "0.015625" gives mantissa 15625 with 6 fraction digits, so shift 1 and 156250 ticks. "1.5E2"
    // gives 15 with shift 6 + 2 = 8, or 1500000000 ticks.
    int shift = 7 - fraction_digits;  // ticks are 10^-7 s
    if (i < end && is_exponent_letter(field[i])) {
        int exponent = 0;
        // read_exponent runs to the first character that is not a digit, so it needs a terminator,
        // which a full 8-byte field lacks.
        char scratch[field_width + 1] = {};
        for (size_t k = 0; k < end; ++k) scratch[k] = field[k];
        if (read_exponent(scratch, i, exponent)) shift += exponent;
    }

    int64_t ticks = mantissa;
    // Dividing drops what is smaller than a tick: "15E-8" has shift -1 and leaves 1. A zero
    // mantissa skips both loops.
    for (; shift < 0 && ticks != 0; ++shift) ticks /= 10;
    for (; shift > 0 && ticks != 0; --shift) {
        if (ticks > std::numeric_limits<int64_t>::max() / 10) {
            ticks = std::numeric_limits<int64_t>::max();
            break;
        }
        ticks *= 10;
    }
    return negative ? -ticks : ticks;
}
