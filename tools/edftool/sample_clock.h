// When each sample of a signal was taken: sample k of a signal with n samples per data record
// lies at start + k * record / n ticks, a rational instant, compared and printed exactly.
#pragma once

#include <cstdint>

__extension__ typedef __int128 wide_int;  // products of sample counts and tick counts

struct sample_clock {
    int64_t start_ticks;    // the first data record's onset (the start time's fraction)
    int64_t record_ticks;   // duration of a data record
    int64_t per_record;     // samples of the signal in each data record
    int64_t total;          // samples of the signal in the file

    // The first sample taken at or after `ticks` (total when there is none).
    int64_t first_at_or_after(int64_t ticks) const;
    // The instant of sample k in nanoseconds, rounded to the nearest.
    wide_int nanoseconds(int64_t k) const;
    // The instant of sample k in seconds.
    double seconds(int64_t k) const;
};

// a + b, held at the ends of the 64-bit range.
int64_t saturating_add(int64_t a, int64_t b);

// Orders sample `ka` of `a` and sample `kb` of `b`, clocks of one file: -1, 0 (the same
// instant) or 1.
int compare_instants(const sample_clock& a, int64_t ka, const sample_clock& b, int64_t kb);

// Whole nanoseconds as seconds with exactly `decimals` (0..9) fraction digits, cut, into the
// 32 bytes at `out`.
void format_nanoseconds(wide_int nanoseconds, int decimals, char* out);
