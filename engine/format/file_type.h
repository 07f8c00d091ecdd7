// File-type codes as the reader reports them in edf_header::file_kind.
#pragma once

#include <cstdint>

enum : int32_t {
    edf_type_edf = 0,
    edf_type_edf_plus = 1,
    edf_type_bdf = 2,
    edf_type_bdf_plus = 3,
};
