/*
 * Computes the file size a header declares and resizes the input to it. Every count comes from the
 * raw header bytes and is checked before it is used as a size, and any failed check returns the
 * input as it came.
 */
#include "fuzz/fitted_input.h"

#include "engine/format/header_layout.h"

namespace {

// The number at the start of a field: an optional '+', then digits up to the first other byte;
// -1 when there is no digit or the value is absurd.
int64_t field_number(const uint8_t* field, int width)
{
    int i = 0;
    if (i < width && field[i] == '+') ++i;
    // Stays -1 until a digit is seen, so "0" and an empty field can be told apart.
    int64_t value = -1;
    for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = (value < 0 ? 0 : value) * 10 + (field[i] - '0');
        if (value > 999999999) return -1;
    }
    return value;
}

}  // namespace

std::vector<uint8_t> fuzz_fit_to_declared_size(const uint8_t* data, size_t size, size_t largest)
{
    std::vector<uint8_t> unchanged(data, data + size);
    if (size < size_t{edf_fixed_header_bytes}) return unchanged;
    const int64_t signals = field_number(data + edf_field_signal_count.offset, edf_field_signal_count.width);
    if (signals < 1 || signals > 512) return unchanged;
    // The fixed header is as long as one signal's part, hence signals + 1.
    const int64_t header = int64_t{edf_signal_header_bytes} * (signals + 1);
    if (static_cast<int64_t>(size) < header) return unchanged;

    // A first byte of 0xFF marks BDF with its three-byte samples.
    const int64_t sample_bytes = data[0] == 0xFF ? 3 : 2;
    int64_t record_bytes = 0;
    for (int s = 0; s < signals; ++s) {
        const int64_t at = edf_signal_field_offset(edf_field_samples_per_record, static_cast<int>(signals), s);
        const int64_t samples = field_number(data + at, edf_field_samples_per_record.width);
        if (samples < 0) return unchanged;
        record_bytes += samples * sample_bytes;
    }
    const int64_t records = field_number(data + edf_field_record_count.offset, edf_field_record_count.width);
    if (records < 1 || record_bytes < 1) return unchanged;
    // Dividing keeps the product below from overflowing 64 bits.
    if (records > static_cast<int64_t>(largest) / record_bytes) return unchanged;
    const int64_t total = header + records * record_bytes;
    if (total > static_cast<int64_t>(largest)) return unchanged;

    // A 512-byte header with 3 records of 200 bytes gives 1112 bytes.
    std::vector<uint8_t> fitted(static_cast<size_t>(total), 0x00);
    const size_t kept = size < fitted.size() ? size : fitted.size();
    for (size_t i = 0; i < kept; ++i) fitted[i] = data[i];
    return fitted;
}
