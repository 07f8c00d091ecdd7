// The four file types: their codes as the reader reports them in edf_header::file_kind, and what
// marks each in a header, read and written alike.
#pragma once

#include <cstdint>

enum : int32_t {
    edf_type_edf = 0,
    edf_type_edf_plus = 1,
    edf_type_bdf = 2,
    edf_type_bdf_plus = 3,
};

// A code as its two facts: 24-bit samples (BDF, BDF+) and the EDF+ extensions (EDF+, BDF+).
constexpr bool edf_type_is_bdf(int32_t type) { return type == edf_type_bdf || type == edf_type_bdf_plus; }
constexpr bool edf_type_is_plus(int32_t type) { return type == edf_type_edf_plus || type == edf_type_bdf_plus; }
constexpr int32_t edf_type_of(bool bdf, bool plus) { return (bdf ? edf_type_bdf : edf_type_edf) + (plus ? 1 : 0); }

// "EDF", "EDF+", "BDF" or "BDF+"; null for any other code.
constexpr const char* edf_type_name(int32_t type)
{
    return type == edf_type_edf ? "EDF" : type == edf_type_edf_plus ? "EDF+" : type == edf_type_bdf ? "BDF"
           : type == edf_type_bdf_plus ? "BDF+" : nullptr;
}

// The version field: "0" and seven spaces in the EDF family, the byte 0xFF and "BIOSEMI" in the BDF family.
constexpr const char* edf_version_text(bool bdf) { return bdf ? "\xff" "BIOSEMI" : "0       "; }

// The first five bytes of the reserved field, which make a file EDF+ or BDF+, continuous or not.
constexpr int edf_plus_mark_width = 5;
constexpr const char* edf_plus_mark(bool bdf, bool discontinuous)
{
    return bdf ? (discontinuous ? "BDF+D" : "BDF+C") : (discontinuous ? "EDF+D" : "EDF+C");
}

// The label of an annotation signal (space-padded to the label's 16 bytes in a file).
constexpr const char* edf_annotation_label(bool bdf) { return bdf ? "BDF Annotations" : "EDF Annotations"; }
constexpr int edf_annotation_label_length = 15;
