// The failures the module raises, each turned into its exception of tqedf._errors.
#pragma once

#include <stdexcept>
#include <string>

// A file the reader refuses: the same reason edftool check gives.
struct refused_file_error : std::runtime_error {
    refused_file_error(std::string file, const std::string& reason, int result)
        : std::runtime_error(reason), path(std::move(file)), code(result) {}
    std::string path;
    int code;
};

// A read that stopped: the file changed under its reader.
struct read_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file that could not be written, with the engine's result code.
struct write_error : std::runtime_error {
    write_error(const std::string& message, int result) : std::runtime_error(message), code(result) {}
    int code;
};

// Registers the translation of the three into Python exceptions.
void register_failures();
