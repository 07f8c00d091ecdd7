/*
 * Keeps one temporary folder for the process and does plain file work beside it. The folder
 * functions all go through one static object, so whichever runs first creates the folder and the
 * rest share it. If no folder can be made the process aborts, so callers get no empty path.
 */
#include "fuzz/scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct scratch {
    fs::path folder;
    scratch()
    {
        const fs::path base = fs::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path candidate = base / ("tqedf-fuzz-" + std::to_string(random()) + std::to_string(random()));
            std::error_code error;
            // True only when this call made the directory: a name already taken gives false, and
            // the next attempt draws another. The destructor thus removes no folder that was there
            // before.
            if (fs::create_directory(candidate, error)) {
                folder = candidate;
                return;
            }
        }
        std::fprintf(stderr, "cannot make a scratch folder in %s\n", base.string().c_str());
        std::abort();
    }
    ~scratch()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

scratch& the_scratch()
{
    static scratch folder;
    return folder;
}

}  // namespace

const std::string& fuzz_scratch_folder()
{
    static const std::string text = the_scratch().folder.string();
    return text;
}

std::string fuzz_scratch_path(const std::string& name) { return (the_scratch().folder / name).string(); }

bool fuzz_write_file(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // a late write error still gives false.
    return std::fclose(out) == 0 && written;
}

std::vector<uint8_t> fuzz_read_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // A read error ends the loop like the end of the file, so the bytes read before it are
    // returned.
    std::fclose(in);
    return bytes;
}

void fuzz_empty_scratch_folder()
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(the_scratch().folder, error)) {
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

std::vector<std::string> fuzz_scratch_entries()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(the_scratch().folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes equal contents give equal lists.
    std::sort(names.begin(), names.end());
    return names;
}
