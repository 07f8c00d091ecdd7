#include "interface/log_message.h"

#include <cstdarg>
#include <cstdio>

void logMessage(const char* format, ...)
{
    std::va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    // The messages carry no line break, so a line-buffered stream would hold them back.
    std::fflush(stdout);
}
