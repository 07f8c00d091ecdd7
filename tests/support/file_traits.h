// The two sample families as traits, so that one typed test body runs for EDF and BDF.
#pragma once

#include <cstdint>
#include <string>

#include "support/edf_builder.h"

namespace edf_test {

struct edf_family {
    static constexpr file_kind plain = file_kind::edf;
    static constexpr file_kind plus = file_kind::edf_plus;
    static constexpr int write_type = 1;  // the type code edf_open_for_writing takes
    static constexpr int bytes_per_sample = 2;
    static constexpr int32_t digital_low = -32768;
    static constexpr int32_t digital_high = 32767;
    static constexpr const char* annotation_label = "EDF Annotations";
    static constexpr const char* name = "EDF";
};

struct bdf_family {
    static constexpr file_kind plain = file_kind::bdf;
    static constexpr file_kind plus = file_kind::bdf_plus;
    static constexpr int write_type = 3;
    static constexpr int bytes_per_sample = 3;
    static constexpr int32_t digital_low = -8388608;
    static constexpr int32_t digital_high = 8388607;
    static constexpr const char* annotation_label = "BDF Annotations";
    static constexpr const char* name = "BDF";
};

// Names the typed tests after the family: Samples/EDF, Samples/BDF.
struct family_names {
    template <typename Family>
    static std::string GetName(int) { return Family::name; }
};

}  // namespace edf_test
