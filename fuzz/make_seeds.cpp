// Writes the fuzz seed corpus into the directory given: valid files of the four types made by
// the test builder, with annotations, several signals and a few near-misses.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/edf_builder.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

void save(const std::string& directory, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(directory + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

file_builder small(file_kind kind)
{
    file_builder builder(kind);
    builder.signal(0).samples_per_record = 4;
    if (edf_test::is_plus(kind)) builder.signal(1).samples_per_record = 16;
    return builder.records(2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const file_kind kinds[] = {file_kind::edf, file_kind::edf_plus, file_kind::bdf, file_kind::bdf_plus};
    const char* names[] = {"edf", "edf_plus", "bdf", "bdf_plus"};
    for (int i = 0; i < 4; ++i) {
        save(dir, std::string(names[i]) + "_small", small(kinds[i]).bytes());

        file_builder several = small(kinds[i]);
        edf_test::signal_fields second;
        second.label = "ECG";
        second.samples_per_record = 3;
        second.physical_min = "100";
        second.physical_max = "-100.5";
        several.add_signal(second);
        if (edf_test::is_plus(kinds[i])) {
            several.add_signal(several.annotation_signal(12));
            several.annotate(0, edf_test::tal("+0.5", {"Stim", "x"}, "1.5"));
            several.annotate(1, edf_test::tal("+1.25", {"Recording ends"}), 1);
        }
        save(dir, std::string(names[i]) + "_several", several.bytes());
    }
    file_builder fraction = small(file_kind::edf_plus);
    fraction.start_fraction(1234567).duration(5000000);
    save(dir, "edf_plus_fraction", fraction.bytes());
    file_builder only = small(file_kind::bdf_plus);
    only.signals({only.annotation_signal(20)}).duration(0);
    save(dir, "bdf_plus_annotations_only", only.bytes());
    std::vector<uint8_t> cut = small(file_kind::edf).bytes();
    cut.pop_back();
    save(dir, "edf_cut", cut);
    return 0;
}
