/*
 * Turns decimal text into numbers and back with plain digit loops that keep no state between
 * calls. The two checks judge a whole text; the converters judge nothing and stop at the first
 * character that does not fit, so a caller that must reject bad text runs a check first. All
 * integer output goes through format_integer, which edf_format_double also uses, once for the
 * whole part and once for the fraction. edf_read_exponent serves both the number check and
 * edf_text_to_double, so the two agree on what an exponent is.
 */
#include "engine/format/number_text.h"

#include <cstring>
#include <limits>

namespace {

bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'e' || c == 'E'; }

bool only_spaces_from(const char* text, size_t i)
{
    while (text[i] == ' ') ++i;
    return text[i] == '\0';
}

// 10^exponent by repeated multiplication: exact up to 10^22 and the same on every platform.
double power_of_ten(int exponent)
{
    // Past 10^308 the power becomes infinity, so multiplying by it overflows to infinity and
    // dividing by it gives zero.
    double power = 1.0;
    for (int k = 0; k < exponent; ++k) power *= 10.0;
    return power;
}

// The digit counts of 2147483648 and 9223372036854775808, the largest magnitudes of each width;
// with fewer positions the first quotient could exceed 9.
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
    uint64_t power = 1;
    for (int p = 1; p < positions; ++p) power *= 10;
    bool started = false;
    for (int position = positions; position >= 1; --position, power /= 10) {
        const auto digit = static_cast<char>(magnitude / power);
        magnitude %= power;
        // Leading zeros are skipped until min_digits positions remain: 7 with min_digits 2 starts
        // at position 2 and gives "07".
        if (digit != 0 || started || position <= min_digits) {
            out[length++] = static_cast<char>('0' + digit);
            started = true;
        }
    }
    // Zero with min_digits 0 has produced nothing so far and still needs its one digit.
    if (!started) out[length++] = '0';
    out[length] = '\0';
    return length;
}

uint64_t magnitude_of(int64_t value)
{
    // Negating in unsigned arithmetic keeps the most negative value defined.
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// What reached the stream: all of the text, or less when the stream fails.
int write_text(std::FILE* stream, const char* text, int length)
{
    return static_cast<int>(std::fwrite(text, 1, static_cast<size_t>(length), stream));
}

// A fixed text into edf_format_double's `out`, which it fits.
template <size_t size>
int copy_text(char* out, const char (&text)[size])
{
    static_assert(size <= edf_double_text_size, "the text and its NUL fit the buffer");
    std::memcpy(out, text, size);
    return static_cast<int>(size - 1);
}

}  // namespace

// Leading spaces fail here, although edf_text_to_int skips them; an empty text fails for want of a
// digit.
int edf_is_integer_text(const char* text)
{
    size_t i = 0;
    if (is_sign(text[i])) ++i;
    const size_t first_digit = i;
    while (edf_is_digit(text[i])) ++i;
    if (i == first_digit) return 1;  // no digit
    return only_spaces_from(text, i) ? 0 : 1;
}

int edf_is_number_text(const char* text)
{
    size_t i = 0;
    if (is_sign(text[i])) ++i;
    int digits = 0;
    int points = 0;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." fails.
    for (;; ++i) {
        if (edf_is_digit(text[i])) {
            ++digits;
        } else if (text[i] == '.') {
            if (++points > 1) return 1;  // a second point
        } else {
            break;
        }
    }
    if (digits == 0) return 1;  // a mantissa needs a digit
    if (is_exponent_letter(text[i])) {
        int exponent = 0;
        if (!edf_read_exponent(text, &i, &exponent)) return 1;  // letter without digits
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
    for (; edf_is_digit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Held just above the cap, the magnitude cannot overflow int64_t however many digits
        // follow.
        if (magnitude > cap) magnitude = cap + 1;
    }
    // A magnitude of exactly 2^31 is INT32_MIN when negative but already too large when positive,
    // so "2147483648" gives 2147483647.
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
    // The sign is read again because the integer part of "-0.25" is 0 and has lost it.
    bool negative = false;
    if (is_sign(text[i])) negative = text[i++] == '-';
    while (edf_is_digit(text[i])) ++i;
    if (text[i] == '.') {
        ++i;
        int32_t numerator = 0;
        int32_t power = 1;
        for (int counted = 0; edf_is_digit(text[i]); ++i) {
            // Nine digits keep both the numerator and 10^9 within int32_t; later digits are only
            // stepped over, so that i still reaches an exponent.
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
    if (edf_read_exponent(text, &i, &exponent) && value != 0.0) {
        // Negative exponents divide by the positive power, since 0.001 has no exact double while
        // 1000 has: "1.5E-3" is 1.5 / 1000.
        value = exponent >= 0 ? value * power_of_ten(exponent) : value / power_of_ten(-exponent);
    }
    return value;
}

bool edf_read_exponent(const char* text, size_t* at, int* exponent)
{
    constexpr int exponent_limit = 400;
    // A copy of the position, so that "e" or "e+" without digits leaves *at untouched.
    size_t j = *at;
    if (!is_exponent_letter(text[j])) return false;
    ++j;
    bool negative = false;
    if (is_sign(text[j])) negative = text[j++] == '-';
    if (!edf_is_digit(text[j])) return false;
    int value = 0;
    while (edf_is_digit(text[j])) {
        // Growth stops once the limit is reached, at 399 * 10 + 9 = 3999 at most, so a long run of
        // digits cannot overflow; the cut to 400 follows the loop.
        if (value < exponent_limit) value = value * 10 + (text[j] - '0');
        ++j;
    }
    if (value > exponent_limit) value = exponent_limit;
    *exponent = negative ? -value : value;
    *at = j;
    return true;
}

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
    // The inner call fills text and gives its length before write_text runs.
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
    // NaN fails every range comparison below and would otherwise reach the cast to int32_t, which
    // is undefined for it.
    if (value != value) return copy_text(out, "nan");
    constexpr double largest = std::numeric_limits<double>::max();
    if (value >= int32_limit) return value > largest ? copy_text(out, "inf") : copy_text(out, "2147483647");
    if (value <= -int32_limit) return value < -largest ? copy_text(out, "-inf") : copy_text(out, "-2147483647");

    // The range checks above make this cast defined. It cuts toward zero, so -2.5 splits into -2
    // and -0.5.
    const auto whole = static_cast<int32_t>(value);
    const double fraction = value - whole;
    int length = 0;
    // The sign comes from value, not from whole, which is 0 for -0.25.
    if (value < 0) out[length++] = '-';
    length += format_integer(out + length, magnitude_of(whole), false, int32_positions, 0, false);

    auto billionths = static_cast<int32_t>(1e9 * fraction);
    if (billionths < 0) billionths = -billionths;
    // A whole number ends here without a point, already terminated by format_integer.
    if (billionths == 0) return length;
    out[length++] = '.';
    // The minimum of nine digits keeps the zeros after the point: 0.0625 has 62500000 billionths,
    // written as "062500000" and trimmed to "0.0625". The trimming stops before the point because
    // billionths is not 0.
    length += format_integer(out + length, static_cast<uint64_t>(billionths), false,
                             int32_positions, 9, false);
    // format_integer writes nine digits here: billionths < 10^9.
    while (out[length - 1] == '0') --length;
    out[length] = '\0';
    return length;
}
