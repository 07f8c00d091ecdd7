// Helpers for tests that write files with the engine: scratch paths, file bytes, header fields.
#pragma once

#include <cstdint>
#include <string>

// A path in the temporary directory unique to this process and test, ending in `name`;
// the file is removed when the object goes.
class scratch_path {
public:
    explicit scratch_path(const std::string& name);
    ~scratch_path();
    scratch_path(const scratch_path&) = delete;
    scratch_path& operator=(const scratch_path&) = delete;
    const char* c_str() const { return path_.c_str(); }
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

// A fresh folder in the temporary directory, unique to this process and test; removed with
// everything in it when the object goes.
class scratch_folder {
public:
    explicit scratch_folder(const std::string& name = "folder");
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& str() const { return root_; }
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

// The whole file, or an empty string when it cannot be read.
std::string file_bytes(const std::string& path);
bool file_exists(const std::string& path);

// `text` padded with spaces (or cut) to `width` characters.
std::string padded(const std::string& text, int width);

// Dates a writer handle's file at 14:30:00 on 5 March 2024, so no test depends on the clock.
void pin_start(int handle);
