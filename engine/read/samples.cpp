// Reading the samples of one ordinary signal as physical values: its runs (engine/read/signal_runs.h)
// go through the decoder.
#include "engine/read/samples.h"

#include "engine/format/sample_codec.h"
#include "engine/read/signal_runs.h"

int edf_get_physical_samples(int handle, int signal, int count, double* buffer)
{
    const edf_sample_decoder& decoder = edf_decoder();
    return edf_read_signal(handle, signal, count, buffer != nullptr,
                           [&](const edf_signal& s, const unsigned char* bytes, int64_t run, int32_t b, int64_t done) {
                               decoder.run(bytes, run, b, s.value_offset, s.value_scale, buffer + done, 1);
                           });
}
