// The header layout, declared once for the checker, the writer and the tests.
#pragma once

#include <cstdint>

constexpr int edf_fixed_header_bytes = 256;
constexpr int edf_signal_header_bytes = 256;

// A field of the fixed header: byte offset from the start of the file and width.
struct edf_fixed_field {
    int offset;
    int width;
};

constexpr edf_fixed_field edf_field_version{0, 8};
constexpr edf_fixed_field edf_field_patient{8, 80};
constexpr edf_fixed_field edf_field_recording{88, 80};
constexpr edf_fixed_field edf_field_start_date{168, 8};
constexpr edf_fixed_field edf_field_start_time{176, 8};
constexpr edf_fixed_field edf_field_header_bytes{184, 8};
constexpr edf_fixed_field edf_field_reserved{192, 44};
constexpr edf_fixed_field edf_field_record_count{236, 8};
constexpr edf_fixed_field edf_field_record_duration{244, 8};
constexpr edf_fixed_field edf_field_signal_count{252, 4};

static_assert(edf_field_signal_count.offset + edf_field_signal_count.width == edf_fixed_header_bytes,
              "the fixed fields fill 256 bytes");

// A field of the signal headers. They are stored field by field: the field of signal i
// lies at 256 + start_per_signal * signal_count + width * i.
struct edf_signal_field {
    int start_per_signal;  // widths of all earlier fields
    int width;
};

constexpr edf_signal_field edf_field_label{0, 16};
constexpr edf_signal_field edf_field_transducer{16, 80};
constexpr edf_signal_field edf_field_physical_unit{96, 8};
constexpr edf_signal_field edf_field_physical_min{104, 8};
constexpr edf_signal_field edf_field_physical_max{112, 8};
constexpr edf_signal_field edf_field_digital_min{120, 8};
constexpr edf_signal_field edf_field_digital_max{128, 8};
constexpr edf_signal_field edf_field_prefiltering{136, 80};
constexpr edf_signal_field edf_field_samples_per_record{216, 8};
constexpr edf_signal_field edf_field_signal_reserved{224, 32};

static_assert(edf_field_signal_reserved.start_per_signal + edf_field_signal_reserved.width ==
                  edf_signal_header_bytes,
              "the signal fields fill 256 bytes per signal");

// The record count a writer leaves in the header until its close puts the real one there, and
// the most data records the 8-character field can give.
constexpr char edf_unknown_record_count[] = "-1";
constexpr int64_t edf_largest_record_count = 99999999;

// True when the 8 bytes of a record count field read "-1", space-padded.
bool edf_is_unknown_record_count(const unsigned char* field);
// The field for `count` records (0 to edf_largest_record_count): its digits, space-padded to the
// field's 8 bytes in `out` (not terminated).
void edf_record_count_field(int64_t count, char* out);

constexpr int64_t edf_signal_field_offset(edf_signal_field field, int signal_count, int signal)
{
    return edf_fixed_header_bytes + int64_t{field.start_per_signal} * signal_count +
           int64_t{field.width} * signal;
}
