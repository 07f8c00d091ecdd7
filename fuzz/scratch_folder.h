// A folder of the fuzz process's own in the temporary directory (TMPDIR), made on first use and
// removed with everything in it when the process ends. Targets write their files only there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The folder, made on the first call.
const std::string& fuzz_scratch_folder();

// The path of `name` inside the folder.
std::string fuzz_scratch_path(const std::string& name);

// Writes the bytes to `path`, replacing what was there. False when the file cannot be written.
bool fuzz_write_file(const std::string& path, const uint8_t* data, size_t size);

// The whole content of `path`; empty when it cannot be read.
std::vector<uint8_t> fuzz_read_file(const std::string& path);

// Removes everything inside the folder, so that the next input starts from an empty one.
void fuzz_empty_scratch_folder();

// The names of the entries in the folder, sorted.
std::vector<std::string> fuzz_scratch_entries();
