// What a path names, in words, for the messages that refuse anything but a regular file.
#pragma once

#include <sys/types.h>

#include <string>

// "a directory", "a FIFO (named pipe)", "a character device", ...: the kind of `mode` (st_mode).
std::string file_kind_words(mode_t mode);
