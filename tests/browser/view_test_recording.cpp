// Writes the recordings the browser test views (tests/browser/view_test.py checks the page
// against these values): 600 s of EDF+ with two known square waves and three annotations,
//   Pressure  mmHg, 100 Hz: +100 for 10 s, then -100 for 10 s, and so on
//   Fast      uV,   500 Hz: +50 and -50 by turns, sample by sample, raised by 100 in every
//                           other stretch of 30 s
// and, when asked, the same signals in an EDF+D file of two runs of 30 records of 1 s, at 0 and
// at 40 s: a gap from 30 to 40 s.
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/edf_builder.h"

namespace {

using edf_test::file_builder;

file_builder square_waves(int64_t records)
{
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
    builder.signals({pressure, fast, builder.annotation_signal(60)}).records(records);
    builder.samples(0, [](int64_t k) { return (k / 1000) % 2 == 0 ? 1000 : -1000; });
    builder.samples(1, [](int64_t k) { return (k % 2 == 0 ? 500 : -500) + ((k / 15000) % 2 == 0 ? 0 : 1000); });
    return builder;
}

bool write(const file_builder& builder, const char* path)
{
    const std::vector<uint8_t> bytes = builder.bytes();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: view_test_recording OUT.edf [GAPPED.edf]\n");
        return 2;
    }
    file_builder builder = square_waves(600);
    builder.annotate(0, edf_test::tal("+0", {"Recording started"}));
    builder.annotate(123, edf_test::tal("+123.5", {"Flush test"}, "2"));
    builder.annotate(300, edf_test::tal("+300", {"Ectopic beat"}));
    if (!write(builder, argv[1])) return 1;
    if (argc == 2) return 0;
    file_builder gapped = square_waves(60);
    gapped.reserved("EDF+D");
    for (int64_t r = 30; r < 60; ++r)
        gapped.annotation_bytes(r, "+" + std::to_string(r + 10) + "\x14\x14" + std::string(1, '\0'));
    return write(gapped, argv[2]) ? 0 : 1;
}
