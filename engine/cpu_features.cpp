/*
 * Asks cpuid and XCR0 whether AVX2 is usable, keeps the answer for later calls, and falls back to
 * a constant false on other builds.
 */
#include "engine/cpu_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>

#include <cstdint>

namespace {

// XCR0: which register states the operating system saves on a context switch.
uint64_t enabled_register_states()
{
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t{high} << 32) | low;
}

bool asks_avx2()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    const bool os_saves = (c & bit_OSXSAVE) != 0;
    // xgetbv is an invalid instruction unless OSXSAVE is set, so this test has to precede the
    // reading of XCR0.
    if (!os_saves || (c & bit_AVX) == 0) return false;
    constexpr uint64_t sse_and_avx_state = 0x6;
    if ((enabled_register_states() & sse_and_avx_state) != sse_and_avx_state) return false;
    // Leaf 7 means something only when the processor's highest basic leaf reaches it.
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_AVX2) != 0;
}

}  // namespace

bool edf_cpu_has_avx2()
{
    static const bool has = asks_avx2();
    return has;
}

#else

bool edf_cpu_has_avx2() { return false; }

#endif
