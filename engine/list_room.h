// Room for one more entry in an annotation list, read or written alike.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "engine/records.h"

// Grows `entries` by edf_annotation_list_step entries when `count` has reached `capacity`.
// False when memory or the 32-bit count runs out; the list is then as it was.
template <typename Entry>
bool edf_make_room(Entry*& entries, int32_t count, int32_t& capacity)
{
    static_assert(std::is_trivially_copyable<Entry>::value, "realloc moves the entries bytewise");
    if (count < capacity) return true;
    if (capacity > INT32_MAX - edf_annotation_list_step) return false;
    const int32_t grown_capacity = capacity + edf_annotation_list_step;
    if (static_cast<uint64_t>(grown_capacity) > SIZE_MAX / sizeof(Entry)) return false;
    void* grown = std::realloc(entries, static_cast<size_t>(grown_capacity) * sizeof(Entry));
    if (grown == nullptr) return false;
    entries = static_cast<Entry*>(grown);
    capacity = grown_capacity;
    return true;
}
