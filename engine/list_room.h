// Room for one more entry in a list that grows as it fills: the annotations read or queued, and
// the text blocks of the annotations read.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "engine/records.h"

// Grows `entries` when `count` has reached `capacity`: the first allocation holds
// edf_annotation_list_first entries and each later one twice as many, so that a list of n
// entries has moved fewer than 2n entries in all. False when memory or the 32-bit count runs
// out; the list is then as it was.
template <typename Entry>
bool edf_make_room(Entry*& entries, int32_t count, int32_t& capacity)
{
    static_assert(std::is_trivially_copyable<Entry>::value, "realloc moves the entries bytewise");
    if (count < capacity) return true;
    if (capacity == INT32_MAX) return false;
    const int32_t grown_capacity = capacity == 0 ? edf_annotation_list_first
                                   : capacity > INT32_MAX / 2 ? INT32_MAX
                                                              : capacity * 2;
    if (static_cast<uint64_t>(grown_capacity) > SIZE_MAX / sizeof(Entry)) return false;
    void* grown = std::realloc(entries, static_cast<size_t>(grown_capacity) * sizeof(Entry));
    if (grown == nullptr) return false;
    entries = static_cast<Entry*>(grown);
    capacity = grown_capacity;
    return true;
}
