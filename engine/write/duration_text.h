// The data-record duration as the header gives it: the exact decimal text of its ticks.
#pragma once

#include <cstdint>

// True when the seconds text of `ticks` (edf_plain_seconds: 156,250 ticks are "0.015625") fits
// the header's 8-character field, so that a reader takes back exactly `ticks` and the samples
// per record keep their rate.
bool edf_record_duration_fits(int64_t ticks);
