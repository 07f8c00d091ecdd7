// What the processor offers beyond the build's baseline (SSE2 on x86), asked once at run time:
// the library is built for every machine of its platform and picks faster paths where they run.
#pragma once

// True when the processor has AVX2 and the operating system saves its registers (the
// 256-bit state is enabled in XCR0). Always false off x86 and with compilers that lack the
// cpuid intrinsics.
bool edf_cpu_has_avx2();
