/*
 * Converts between sample indices and instants, and prints instants. Searching, comparing and
 * rounding to nanoseconds are done in 128-bit integers, so rates that do not divide a record
 * evenly bring no drift; seconds() alone works in floating point.
 */
#include "edftool/sample_clock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

int64_t sample_clock::first_at_or_after(int64_t ticks) const
{
    // The second test also keeps the division below from dividing by zero.
    if (ticks <= start_ticks || record_ticks <= 0) return 0;
    wide_int numerator = wide_int{ticks - start_ticks} * per_record;
    // With 256 samples in a record of 10,000,000 ticks, 100,000 ticks after the start gives 2.56,
    // so sample 3 is the first.
    wide_int k = (numerator + record_ticks - 1) / record_ticks;  // ceiling, both positive
    return k >= total ? total : static_cast<int64_t>(k);
}

wide_int sample_clock::nanoseconds(int64_t k) const
{
    // One tick is 100 ns; round half up.
    wide_int scaled = wide_int{k} * record_ticks * 100;
    // Doubling both sides adds the half without a fraction: sample 2 of 3 in a one-second record
    // gives 666,666,667.
    return wide_int{start_ticks} * 100 + (2 * scaled + per_record) / (2 * wide_int{per_record});
}

double sample_clock::seconds(int64_t k) const
{
    int64_t record = k / per_record;
    int64_t within = k % per_record;
    return (static_cast<double>(start_ticks) + static_cast<double>(record) * static_cast<double>(record_ticks) +
            static_cast<double>(within) * static_cast<double>(record_ticks) / static_cast<double>(per_record)) *
           1e-7;
}

int64_t saturating_add(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Overflow needs both operands to have the same sign, so b's sign tells which end was passed.
    return b > 0 ? INT64_MAX : INT64_MIN;
}

int compare_instants(const sample_clock& a, int64_t ka, const sample_clock& b, int64_t kb)
{
    // Same file: same start and record duration, so compare ka / na with kb / nb.
    wide_int left = wide_int{ka} * b.per_record;
    // Cross-multiplying avoids division: sample 128 of 256 and sample 50 of 100 both give 12,800
    // and compare equal.
    wide_int right = wide_int{kb} * a.per_record;
    return left < right ? -1 : left > right ? 1 : 0;
}

void format_nanoseconds(wide_int nanoseconds, int decimals, char* out)
{
    bool negative = nanoseconds < 0;
    if (negative) nanoseconds = -nanoseconds;
    auto seconds = static_cast<unsigned long long>(nanoseconds / 1000000000);
    auto fraction = static_cast<unsigned long>(nanoseconds % 1000000000);
    decimals = std::clamp(decimals, 0, 9);
    // Each text fits: a sign, 20 digits, the point, 9 digits and the NUL are 32 bytes.
    if (decimals == 0) {
        static_cast<void>(std::snprintf(out, 32, "%s%llu", negative ? "-" : "", seconds));
        return;
    }
    char digits[16];
    static_cast<void>(std::snprintf(digits, sizeof digits, "%09lu", fraction));
    // The zero padding to nine digits makes this a cut by place value: 1,999,999,999 ns with two
    // decimals prints 1.99.
    digits[decimals] = '\0';
    static_cast<void>(std::snprintf(out, 32, "%s%llu.%s", negative ? "-" : "", seconds, digits));
}
