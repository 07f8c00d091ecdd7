// The engine reading every signal of a file into an array of its own, one signal after the
// other, as a C++ program would: the mark bench/python_read.py measures the Python package's
// reading against. Prints the seconds of the open, the reads and the close, and the sum of
// every value (so that the reads cannot be left out, and the two sides can be compared).
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/close_handle.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "tqedf.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tqedf_engine_arrays FILE\n");
        return 2;
    }
    static edf_header header;
    const auto begin = std::chrono::steady_clock::now();
    if (edf_open_for_reading(argv[1], &header, edf_annotations_all) != 0) {
        std::fprintf(stderr, "%s: refused (%d)\n", argv[1], header.file_kind);
        return 1;
    }
    std::vector<std::vector<double>> arrays(static_cast<size_t>(header.signal_count));
    for (int s = 0; s < header.signal_count; ++s) {
        auto& array = arrays[static_cast<size_t>(s)];
        array.resize(static_cast<size_t>(header.signal_infos[s].sample_total));
        if (edf_get_physical_samples(header.file_handle, s, static_cast<int>(array.size()), array.data()) !=
            static_cast<int>(array.size())) {
            std::fprintf(stderr, "%s: signal %d ends early\n", argv[1], s + 1);
            return 1;
        }
    }
    edf_close_handle(header.file_handle);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    double sum = 0;
    for (const auto& array : arrays) {
        for (double v : array) sum += v;
    }
    std::printf("%.6f %.17g\n", seconds, sum);
    return 0;
}
