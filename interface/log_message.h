// The set-up messages of tqEdfOpenWrite, on the standard output stream.
#pragma once

#if defined(__GNUC__)
#  define TQEDF_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#  define TQEDF_PRINTF_FORMAT
#endif

// Writes the formatted text and adds nothing, not even a line break.
void logMessage(const char* format, ...) TQEDF_PRINTF_FORMAT;
