// The fixed header of an anonymized copy: the patient identification replaced as the EDF+
// standard allows for what is not known ("X"), the start date kept, moved by whole days or set
// to the placeholder for an unknown date, and the recording identification kept or cleared.
// Nothing else of the header changes: its signal headers, the data records and the annotations
// in them (whose onsets count from the start, so that they need no change) are copied as they are.
#pragma once

#include <string>

#include "edftool/calendar.h"
#include "edftool/commands.h"

class recording;

struct anonymized_header {
    std::string fixed;    // the new first 256 bytes
    calendar_date start;  // the start date they give
};

// `fixed`: the first 256 bytes of `file`, which the reader opened. Throws a usage_error when
// the moved start date is one the header cannot hold.
anonymized_header anonymize_fixed_header(const std::string& fixed, const recording& file, const anonymize_options& how);
