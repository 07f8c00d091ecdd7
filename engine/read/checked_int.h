// 64-bit sums and products that report overflow instead of wrapping.
#pragma once

#include <cstdint>

inline bool edf_checked_add(int64_t a, int64_t b, int64_t* sum) { return !__builtin_add_overflow(a, b, sum); }
inline bool edf_checked_multiply(int64_t a, int64_t b, int64_t* product)
{
    return !__builtin_mul_overflow(a, b, product);
}
