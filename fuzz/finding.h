// A finding of a fuzz target: what was expected and what came instead, on stderr, then an
// abort, which libFuzzer (and ctest, replaying) reports as a crash with the input that caused it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// MinGW builds the targets with its ANSI stdio (__USE_MINGW_ANSI_STDIO), which knows %zu and %lld.
#if defined(__MINGW32__)
#  define FUZZ_PRINTF_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
#  define FUZZ_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#  define FUZZ_PRINTF_FORMAT
#endif

[[noreturn]] inline void fuzz_finding(const char* format, ...) FUZZ_PRINTF_FORMAT;

[[noreturn]] inline void fuzz_finding(const char* format, ...)
{
    std::va_list values;
    va_start(values, format);
    std::fputs("fuzz finding: ", stderr);
    std::vfprintf(stderr, format, values);
    std::fputc('\n', stderr);
    va_end(values);
    std::fflush(stderr);
    std::abort();
}

// Aborts with the message when `holds` is false.
#define FUZZ_EXPECT(holds, ...)                                \
    do {                                                       \
        if (!(holds)) fuzz_finding(__VA_ARGS__);               \
    } while (false)
