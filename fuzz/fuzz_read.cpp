// libFuzzer target: arbitrary bytes opened as a file with each annotation mode; every signal is
// read to the end, every annotation fetched, the handle closed. Also linked without libFuzzer
// (replay_main.cpp) to rerun kept inputs under ctest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/close_handle.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/diagnostic.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "fuzz/finding.h"
#include "fuzz/scratch_folder.h"

namespace {

void read_everything(const edf_header& header)
{
    const int handle = header.file_handle;
    double samples[97];  // an odd block, so that reads cross record boundaries
    for (int s = 0; s < header.signal_count; ++s) {
        while (edf_get_physical_samples(handle, s, 97, samples) > 0) {
        }
    }
    edf_annotation annotation;
    for (int64_t i = 0; i < header.annotation_count; ++i) {
        FUZZ_EXPECT(edf_fetch_annotation(handle, static_cast<int>(i), &annotation) == 0, "annotation %lld cannot be fetched",
                    static_cast<long long>(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz_scratch_path("input.edf");
    static edf_header header;  // 115 kB
    if (!fuzz_write_file(path, data, size)) return 0;
    for (int mode = edf_annotations_none; mode <= edf_annotations_all; ++mode) {
        edf_diagnostic diagnostic{};
        if (edf_open_for_reading_diagnosed(path.c_str(), &header, mode, &diagnostic) == 0) {
            read_everything(header);
            FUZZ_EXPECT(edf_close_handle(header.file_handle) == 0, "a reading handle does not close");
        } else {
            char message[512];
            edf_describe_diagnostic(&diagnostic, message, sizeof message);
        }
    }
    return 0;
}
