#include "engine/read/tal.h"

#include <cstdint>
#include <cstring>

#include "engine/format/seconds_text.h"
#include "engine/read/annotation_list.h"
#include "engine/result_codes.h"

namespace {

constexpr size_t description_limit = edf_annotation_description_limit;
constexpr size_t duration_limit = edf_annotation_duration_limit;

int refuse_token(edf_diagnostic* diagnostic, const char* rule, const char* field, const char* required,
                 const unsigned char* token, size_t length)
{
    edf_refuse(diagnostic, edf_error_format, rule, field, required);
    edf_diagnose_found(diagnostic, token, length);
    return edf_error_format;
}

int refuse_onset(edf_diagnostic* diagnostic, edf_onset_status status, const unsigned char* token, size_t length)
{
    if (status == edf_onset_too_large)
        return refuse_token(diagnostic, "onset-too-large", "annotation onset",
                            "an onset whose 100 ns ticks fit 64 bits", token, length);
    return refuse_token(diagnostic, "onset-form", "annotation onset",
                        "'+' or '-', then digits with at most one inner '.'", token, length);
}


// The first byte from `from` on that is not 0x00, or `length` when there is none; 32 and then
// eight bytes a step, since most of an annotation signal is padding.
size_t first_non_zero(const unsigned char* bytes, size_t from, size_t length)
{
    size_t i = from;
    for (; i + 32 <= length; i += 32) {
        uint64_t a, b, c, d;
        std::memcpy(&a, bytes + i, sizeof a);
        std::memcpy(&b, bytes + i + 8, sizeof b);
        std::memcpy(&c, bytes + i + 16, sizeof c);
        std::memcpy(&d, bytes + i + 24, sizeof d);
        if ((a | b | c | d) != 0) break;
    }
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != 0) break;
    }
    while (i < length && bytes[i] == 0x00) ++i;
    return i;
}

// The TAL being read: tokens are spans of the signal's bytes, never copied until stored.
struct tal_state {
    size_t token_start = 0;
    size_t token_length = 0;
    bool onset_seen = false;
    bool duration_seen = false;
    bool in_duration = false;
    int tal_texts = 0;
    int64_t onset_ticks = 0;
    size_t duration_start = 0;
    size_t duration_length = 0;

    void start_tal()
    {
        token_length = 0;
        onset_seen = false;
        duration_seen = false;
        in_duration = false;
        tal_texts = 0;
    }
};

// One annotation signal being walked, and the TAL being read in it.
struct signal_walk {
    const unsigned char* bytes;
    edf_tal_walk how;
    edf_annotation_list* list;
    edf_diagnostic* diagnostic;
    tal_state tal;
    int signal_texts = 0;
};

constexpr int stop_walk = 1;  // an annotation beginning "Recording ends" ends the walk

int end_onset(signal_walk& w, const unsigned char* token)
{
    tal_state& tal = w.tal;
    const edf_onset_status status = edf_parse_onset(token, tal.token_length, &tal.onset_ticks);
    if (status != edf_onset_ok) return refuse_onset(w.diagnostic, status, token, tal.token_length);
    tal.onset_seen = true;
    tal.token_length = 0;
    return 0;
}

int end_duration(signal_walk& w, const unsigned char* token)
{
    tal_state& tal = w.tal;
    if (!edf_is_duration_text(token, tal.token_length))
        return refuse_token(w.diagnostic, "duration-form", "annotation duration",
                            "digits with at most one inner '.', no sign", token, tal.token_length);
    tal.duration_start = tal.token_start;
    tal.duration_length = tal.token_length;
    tal.duration_seen = true;
    tal.in_duration = false;
    tal.token_length = 0;
    return 0;
}

// A complete text. The time-keeping TAL's empty first text is not an annotation.
int end_text(signal_walk& w, const unsigned char* token)
{
    tal_state& tal = w.tal;
    if (!(w.how.time_keeping_signal && w.signal_texts == 0)) {
        size_t duration_length = 0;
        if (tal.duration_seen) duration_length = tal.duration_length < duration_limit ? tal.duration_length : duration_limit;
        const size_t n = tal.token_length < description_limit ? tal.token_length : description_limit;
        if (!edf_append_annotation(w.list, tal.onset_ticks, w.bytes + tal.duration_start, duration_length, token, n))
            return edf_refuse(w.diagnostic, edf_error_argument, "out-of-memory", "annotation list",
                              "room for the annotations");
        if (w.how.stop_at_recording_ends && n >= 14 && std::memcmp(token, "Recording ends", 14) == 0)
            return stop_walk;
    }
    ++tal.tal_texts;
    ++w.signal_texts;
    tal.token_length = 0;
    return 0;
}

// A 0x14 or 0x15 ends the token being read: the onset, the duration or a text.
int end_token(signal_walk& w, unsigned char delimiter)
{
    tal_state& tal = w.tal;
    const unsigned char* token = w.bytes + tal.token_start;
    if (delimiter == edf_tal_duration_mark) {
        if (tal.duration_seen || tal.in_duration || tal.onset_seen || tal.tal_texts > 0)
            return refuse_token(w.diagnostic, "duration-misplaced", "annotation list",
                                "0x15 only between an onset and its duration", token, tal.token_length);
        tal.in_duration = true;
    }
    if (!tal.onset_seen) return end_onset(w, token);
    if (tal.in_duration) return end_duration(w, token);
    return end_text(w, token);
}

}  // namespace

int edf_read_time_keeping(const unsigned char* bytes, int32_t length, int64_t* ticks, edf_diagnostic* diagnostic,
                          int32_t* tal_bytes)
{
    const char* field = "time-keeping annotation";
    // The first 0x14 lies within the first length - 2 bytes, so that 0x14 0x00 can follow it.
    const size_t searched = length > 2 ? static_cast<size_t>(length - 2) : 0;
    const void* end = searched > 0 ? std::memchr(bytes, edf_tal_text_end, searched) : nullptr;
    if (end == nullptr)
        return refuse_token(diagnostic, "time-keeping-missing", field,
                            "an onset and 0x14 0x14 at the start of the first annotation signal", bytes,
                            searched < 24 ? searched : 24);
    const size_t onset_length = static_cast<size_t>(static_cast<const unsigned char*>(end) - bytes);
    if (bytes[onset_length + 1] != edf_tal_text_end)
        return refuse_token(diagnostic, "time-keeping-empty-text", field,
                            "0x14 0x14 (an empty text) right after the onset", bytes, onset_length + 2);
    const edf_onset_status status = edf_parse_onset(bytes, onset_length, ticks);
    if (status != edf_onset_ok) return refuse_onset(diagnostic, status, bytes, onset_length);
    if (tal_bytes != nullptr) *tal_bytes = static_cast<int32_t>(onset_length + 2);
    return 0;
}

bool edf_time_keeping_alone(const unsigned char* bytes, int32_t length, int64_t* ticks)
{
    const auto n = static_cast<size_t>(length);
    if (n < 5 || (bytes[0] != '+' && bytes[0] != '-')) return false;
    int64_t magnitude = 0;
    size_t used = 0;
    if (!edf_seconds_to_ticks(bytes + 1, n - 1, &magnitude, &used)) return false;
    // The onset rule: a digit right after the sign, and no '.' last.
    const size_t i = 1 + used;
    if (used == 0 || bytes[1] == '.' || bytes[i - 1] == '.') return false;
    // The onset's 0x14 within the first length - 2 bytes, the empty text's 0x14, the TAL's 0x00.
    if (i + 3 > n || bytes[i] != edf_tal_text_end || bytes[i + 1] != edf_tal_text_end || bytes[i + 2] != 0x00)
        return false;
    if (first_non_zero(bytes, i + 3, n) != n) return false;
    *ticks = bytes[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool edf_annotation_signal_empty(const unsigned char* bytes, int32_t length)
{
    return first_non_zero(bytes, 0, static_cast<size_t>(length)) == static_cast<size_t>(length);
}

int edf_walk_annotation_signal(const unsigned char* bytes, int32_t length, edf_tal_walk how,
                               edf_annotation_list* list, edf_diagnostic* diagnostic)
{
    signal_walk w{bytes, how, list, diagnostic, {}};
    tal_state& tal = w.tal;
    int zeros = 0;  // consecutive 0x00 bytes just read
    size_t i = 0;
    if (how.time_keeping_signal && how.time_keeping_bytes > 0) {
        // Where the walk would stand after the time-keeping onset and its empty text.
        tal.onset_seen = true;
        tal.onset_ticks = how.time_keeping_onset;
        tal.tal_texts = 1;
        w.signal_texts = 1;
        i = static_cast<size_t>(how.time_keeping_bytes);
    }
    for (; i < static_cast<size_t>(length); ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0x00) {
            if (zeros == 0) {
                // A single 0x00 in the first byte is an empty first TAL.
                if (i > 0 && bytes[i - 1] != edf_tal_text_end)
                    return refuse_token(diagnostic, "tal-end", "annotation list",
                                        "0x14 before the 0x00 that ends a TAL", bytes + tal.token_start,
                                        tal.token_length);
                tal.start_tal();
            }
            if (++zeros == 2) {
                // After two consecutive 0x00 bytes only 0x00 may follow, up to the end.
                const size_t next = first_non_zero(bytes, i + 1, static_cast<size_t>(length));
                if (next == static_cast<size_t>(length)) return 0;
                return refuse_token(diagnostic, "tal-after-padding", "annotation list",
                                    "only 0x00 after two consecutive 0x00 bytes", bytes + next, 1);
            }
            continue;
        }
        zeros = 0;  // a second 0x00 in a row ends the walk above
        if (byte != edf_tal_text_end && byte != edf_tal_duration_mark) {
            if (tal.token_length == 0) tal.token_start = i;
            ++tal.token_length;
            continue;
        }
        const int result = end_token(w, byte);
        if (result == stop_walk) return 0;
        if (result != 0) return result;
    }
    return 0;
}
