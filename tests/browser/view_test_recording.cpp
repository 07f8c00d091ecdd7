// Writes the recording the browser test views: 600 s of EDF+ with two known square waves and
// three annotations (tests/browser/view_test.py checks the page against these values).
//   Pressure  mmHg, 100 Hz: +100 for 10 s, then -100 for 10 s, and so on
//   Fast      uV,   500 Hz: +50 and -50 by turns, sample by sample, raised by 100 in every
//                           other stretch of 30 s
#include <cstdio>
#include <fstream>

#include "support/edf_builder.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: view_test_recording OUT.edf\n");
        return 2;
    }
    using edf_test::file_builder;
    file_builder builder(edf_test::file_kind::edf_plus);
    edf_test::signal_fields pressure, fast;
    pressure.label = "Pressure";
    pressure.unit = "mmHg";
    pressure.physical_min = "-100";
    pressure.physical_max = "100";
    pressure.digital_min = "-1000";
    pressure.digital_max = "1000";
    pressure.samples_per_record = 100;
    fast.label = "Fast";
    fast.unit = "uV";
    fast.physical_min = "-200";
    fast.physical_max = "200";
    fast.digital_min = "-2000";
    fast.digital_max = "2000";
    fast.samples_per_record = 500;
    builder.signals({pressure, fast, builder.annotation_signal(60)}).records(600);
    builder.samples(0, [](int64_t k) { return (k / 1000) % 2 == 0 ? 1000 : -1000; });
    builder.samples(1, [](int64_t k) { return (k % 2 == 0 ? 500 : -500) + ((k / 15000) % 2 == 0 ? 0 : 1000); });
    builder.annotate(0, edf_test::tal("+0", {"Recording started"}));
    builder.annotate(123, edf_test::tal("+123.5", {"Flush test"}, "2"));
    builder.annotate(300, edf_test::tal("+300", {"Ectopic beat"}));
    const std::vector<uint8_t> bytes = builder.bytes();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? 0 : 1;
}
