#include "interface/log_message.h"

#include <cstdarg>
#include <cstdio>

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style, so that the compiler checks each format
void logMessage(const char* format, ...)
{
    // A message that cannot be shown changes nothing in the recording: its failure is not reported.
    std::va_list values;
    va_start(values, format);
    static_cast<void>(std::vprintf(format, values));
    va_end(values);
    // The messages carry no line break, so a line-buffered stream would hold them back.
    static_cast<void>(std::fflush(stdout));
}
