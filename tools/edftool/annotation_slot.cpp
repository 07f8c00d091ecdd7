/*
 * Rewrites the onsets in a record's annotation bytes. shift_slot cuts the slot at the offsets from
 * tal_ends, parses each onset, formats the shifted one with onset_text and appends the remaining
 * bytes of the TAL unchanged.
 */
#include "edftool/annotation_slot.h"

#include <algorithm>

#include "edftool/tool_error.h"
#include "engine/format/seconds_text.h"
#include "engine/format/tal_text.h"

std::vector<int32_t> tal_ends(const unsigned char* bytes, int32_t length)
{
    std::vector<int32_t> ends;
    // Starts at 1 because each step looks at the byte before; zeros that pad the slot after a TAL
    // therefore add no ends.
    for (int32_t i = 1; i < length; ++i)
        if (bytes[i] == edf_tal_end && bytes[i - 1] != edf_tal_end) ends.push_back(i + 1);
    return ends;
}

std::string onset_text(int64_t ticks)
{
    char text[edf_seconds_text_size];
    return std::string(text, static_cast<size_t>(edf_format_seconds(text, ticks, edf_onset_seconds)));
}

void shift_slot(unsigned char* slot, int32_t length, int64_t shift, int64_t record)
{
    std::vector<unsigned char> out;
    int32_t begin = 0;
    for (int32_t end : tal_ends(slot, length)) {
        int32_t onset_end = begin;
        while (onset_end < end && slot[onset_end] != edf_tal_text_end && slot[onset_end] != edf_tal_duration_mark) ++onset_end;
        int64_t ticks = 0;
        if (edf_parse_onset(slot + begin, static_cast<size_t>(onset_end - begin), &ticks) != edf_onset_ok)
            throw tool_error("data record " + std::to_string(record) + ": an annotation onset cannot be read");
        // A shift can lengthen the text: "+9" counted from 100 seconds later is "-91", a byte
        // more.
        const std::string onset = onset_text(ticks - shift * edf_ticks_per_second);
        out.insert(out.end(), onset.begin(), onset.end());
        out.insert(out.end(), slot + onset_end, slot + end);
        begin = end;
    }
    // Checked before the slot is touched, so a throw leaves its bytes as they were. The fill then
    // zeroes whatever the new TALs don't reach.
    if (out.size() > static_cast<size_t>(length))
        throw tool_error("data record " + std::to_string(record) +
                         ": its annotations do not fit their signal once their onsets count from the part's start");
    std::fill(slot, slot + length, 0);
    std::copy(out.begin(), out.end(), slot);
}
