// libFuzzer target: arbitrary bytes opened as a file with each annotation mode; every signal is
// read to the end, every annotation fetched, the handle closed. Also linked without libFuzzer
// (replay_main.cpp) to rerun kept inputs under ctest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "engine/close_handle.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/diagnostic.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"

namespace {

// One scratch file per process, removed at exit.
struct scratch_file {
    std::string path;
    scratch_file()
    {
        const auto tag = std::to_string(std::random_device{}()) + std::to_string(std::random_device{}());
        path = (std::filesystem::temp_directory_path() / ("tqedf-fuzz-" + tag + ".edf")).string();
    }
    ~scratch_file()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

bool write_file(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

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
        if (edf_fetch_annotation(handle, static_cast<int>(i), &annotation) != 0) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static scratch_file file;
    static edf_header header;  // 115 kB
    if (!write_file(file.path, data, size)) return 0;
    for (int mode = edf_annotations_none; mode <= edf_annotations_all; ++mode) {
        edf_diagnostic diagnostic{};
        if (edf_open_for_reading_diagnosed(file.path.c_str(), &header, mode, &diagnostic) == 0) {
            read_everything(header);
            if (edf_close_handle(header.file_handle) != 0) __builtin_trap();
        } else {
            char message[512];
            edf_describe_diagnostic(&diagnostic, message, sizeof message);
        }
    }
    return 0;
}
