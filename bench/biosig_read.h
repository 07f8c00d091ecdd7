// The same full read through libbiosig, an independent EDF reader, for comparison. Kept in its
// own translation unit: its headers define macros that clash with other names.
#pragma once

#include <string>

#include "raw_read.h"

namespace bench {

// Opens `path` with sopen (not timed) and reads every data record with one sread per record,
// handing each block of physical values to `sink`. Returns the seconds of the sread loop, or a
// negative value when BioSig cannot read the file.
double biosig_read(const std::string& path, value_sink* sink);

}  // namespace bench
