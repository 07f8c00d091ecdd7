#include "biosig_read.h"

#include <chrono>

// clang-format off
#include <biosig.h>
#include <biosig-dev.h>
// clang-format on

namespace bench {

double biosig_read(const std::string& path, value_sink* sink)
{
    HDRTYPE* hdr = constructHDR(0, 0);
    hdr->FLAG.OVERFLOWDETECTION = 0;  // the extremes of the digital range are values here
    hdr->FLAG.UCAL = 0;
    hdr = sopen(path.c_str(), "r", hdr);
    double seconds = -1;
    if (!serror2(hdr)) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        for (size_t record = 0; ok && record < static_cast<size_t>(hdr->NRec); ++record) {
            // Without this, a read that starts past record 0 returns wrong values.
            hdr->AS.first = record;
            hdr->AS.length = 0;
            ok = sread(nullptr, record, 1, hdr) == 1;
            if (ok) sink->take(hdr->data.block, hdr->data.size[0] * hdr->data.size[1]);
        }
        if (ok) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sclose(hdr);
    destructHDR(hdr);
    return seconds;
}

}  // namespace bench
