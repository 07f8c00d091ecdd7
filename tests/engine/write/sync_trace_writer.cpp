// A recording written through the engine at a chosen pace, for the test that traces its system
// calls: sync_trace_writer PATH RECORDS PAUSE_MS writes RECORDS one-second data records of one
// signal, pausing PAUSE_MS after each, says "closing" on its standard output (a write the trace
// shows), then closes the file. Exit status 0 when every call succeeded.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/close_handle.h"
#include "engine/write/data_records.h"
#include "engine/write/open_write.h"
#include "engine/write/signal_setters.h"

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const int records = std::atoi(argv[2]);
    const int pause_ms = std::atoi(argv[3]);
    const int handle = edf_open_for_writing(argv[1], 1, 1);
    if (handle < 0) return 3;
    bool ok = edf_set_samplefrequency(handle, 0, 10) == 0 && edf_set_digital_maximum(handle, 0, 100) == 0 &&
              edf_set_digital_minimum(handle, 0, -100) == 0 && edf_set_physical_maximum(handle, 0, 1.0) == 0 &&
              edf_set_physical_minimum(handle, 0, -1.0) == 0;
    const std::vector<int32_t> samples(10, 42);
    for (int r = 0; r < records && ok; ++r) {
        ok = edf_put_digital_samples(handle, samples.data()) == 0;
        if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    static const char marker[] = "closing\n";
    ok = write(STDOUT_FILENO, marker, sizeof marker - 1) == static_cast<ssize_t>(sizeof marker - 1) && ok;
    ok = edf_close_handle(handle) == 0 && ok;
    return ok ? 0 : 1;
}
