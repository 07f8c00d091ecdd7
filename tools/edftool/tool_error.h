// The one way a command gives up: main prints the message as one line and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

struct tool_error : std::runtime_error {
    explicit tool_error(const std::string& message) : std::runtime_error(message) {}
};

// An option whose value does not fit (a signal the file does not have, a time outside the
// recording): exit status 2, as for an option that does not parse, and a pointer to the
// command's help.
struct usage_error : tool_error {
    explicit usage_error(const std::string& message) : tool_error(message) {}
};

// A file the reader cannot open (`unreadable`) or refuses, with the reason in words.
struct refused_file : tool_error {
    refused_file(const std::string& file, const std::string& why, bool cannot_open)
        : tool_error(file + ": " + why), path(file), reason(why), unreadable(cannot_open)
    {
    }
    std::string path;
    std::string reason;
    bool unreadable;
};
