// Reading the stored digital values of one ordinary signal: its runs (engine/read/signal_runs.h)
// decoded as they stand.
#include "engine/read/digital_samples.h"

#include "engine/read/signal_runs.h"

namespace {

// Little-endian two's complement; bit 15 or bit 23 is the sign.
void decode_digital(const unsigned char* in, int64_t count, int sample_bytes, int32_t* out)
{
    if (sample_bytes == 2) {
        for (int64_t i = 0; i < count; ++i, in += 2) out[i] = ((in[0] | (in[1] << 8)) ^ 0x8000) - 0x8000;
        return;
    }
    for (int64_t i = 0; i < count; ++i, in += 3) out[i] = ((in[0] | (in[1] << 8) | (in[2] << 16)) ^ 0x800000) - 0x800000;
}

}  // namespace

int edf_get_digital_samples(int handle, int signal, int count, int32_t* buffer)
{
    return edf_read_signal(handle, signal, count, buffer != nullptr,
                           [&](const edf_signal&, const unsigned char* bytes, int64_t run, int32_t b, int64_t done) {
                               decode_digital(bytes, run, b, buffer + done);
                           });
}
