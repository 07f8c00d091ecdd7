/*
 * Gives tests scratch names built from the process id, the running test and a caller's suffix, and
 * small helpers to look at what was written. Paths are cleared both on construction and on
 * destruction, so leftovers of a crashed run with the same name do not matter.
 */
#include "support/written_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/handle_table.h"

#if defined(_WIN32)
#include <process.h>
#define scratch_pid _getpid
#else
#include <unistd.h>
#define scratch_pid getpid
#endif

namespace {

// A name in the temporary directory unique to this process and test, ending in `name`.
std::string scratch_name(const std::string& name)
{
    // Null outside a running test, where the name becomes "none"; two scratch objects in one test
    // need different names.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::ostringstream leaf;
    leaf << "tqedf_" << scratch_pid() << '_' << (test != nullptr ? test->name() : "none") << '_' << name;
    std::string file_name = leaf.str();
    for (char& c : file_name) {
        if (c == '/') c = '_';  // parameterised test names hold slashes
    }
    return testing::TempDir() + file_name;
}

}  // namespace

scratch_path::scratch_path(const std::string& name) : path_(scratch_name(name)) { std::remove(path_.c_str()); }

scratch_path::~scratch_path() { std::remove(path_.c_str()); }

scratch_folder::scratch_folder(const std::string& name) : root_(scratch_name(name))
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    // Unlike the removals, this throws on failure, so no test runs without its folder.
    std::filesystem::create_directory(root_);
}

scratch_folder::~scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);  // links inside are removed, never followed
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path)
{
    // A file that exists but cannot be opened for reading counts as absent.
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return false;
    std::fclose(stream);
    return true;
}

std::string padded(const std::string& text, int width)
{
    // Cut first, then filled: width 5 turns "abc" into "abc  " and "abcdefg" into "abcde".
    std::string out = text.substr(0, static_cast<size_t>(width));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

void pin_start(int handle)
{
    edf_file* file = edf_writer_at(handle);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(file, nullptr);
    file->start_year = 2024;
    file->start_month = 3;
    file->start_day = 5;
    file->start_hour = 14;
    file->start_minute = 30;
    file->start_second = 0;
}
