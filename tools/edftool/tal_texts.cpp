/*
 * Walks the bytes of one annotation signal TAL by TAL and hands out each text as a pointer into
 * the caller's own buffer, so what take writes there changes the record itself.
 */
#include "edftool/tal_texts.h"

#include <algorithm>

namespace {

constexpr char text_end = 0x14;
constexpr char duration_mark = 0x15;

}  // namespace

void each_tal_text(char* bytes, size_t size, const std::function<void(const std::string&, char*, size_t)>& take)
{
    char* const end = bytes + size;
    char* at = bytes;
    while (at < end) {
        if (*at == 0) {  // padding, or the end of a TAL
            ++at;
            continue;
        }
        char* const times_end = std::find(at, end, text_end);
        if (times_end == end) return;
        // The onset stops at 0x15 when a duration follows: "+12.5", 0x15, "3" gives "+12.5".
        const std::string onset(at, std::find(at, times_end, duration_mark));
        at = times_end + 1;
        while (at < end && *at != 0) {
            char* const text = at;
            at = std::find(at, end, text_end);
            take(onset, text, static_cast<size_t>(at - text));
            if (at < end) ++at;
        }
    }
}
