/*
 * Collects the annotations of a recording directly from its bytes, with the layout taken from an
 * already filled edf_file. Records are taken in file order, and within each the annotation signals
 * in turn. The first signal's opening onset is checked against the previous record's before walk
 * splits the signal into onsets, durations and texts. Entries go into one shared list, and the
 * first broken rule ends the reading with sound not set, though entries found so far stay in the
 * list.
 */
#include "fuzz/reference_annotations.h"

#include <cstring>
#include <string>

#include "engine/read/open_read.h"

namespace {

constexpr unsigned char text_end = 0x14;
constexpr unsigned char duration_mark = 0x15;

// Passes an empty range and a lone point too, so both callers test the ends of the text
// themselves.
bool digits_with_one_point(const std::string& text, size_t from)
{
    int points = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '.') {
            if (++points > 1) return false;
        } else if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// '+' or '-', then digits with at most one '.', neither right after the sign nor last; its
// ticks (seven fraction digits, the rest cut) when they fit 64 bits.
bool onset_ticks(const std::string& text, int64_t* ticks)
{
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    if (text[1] == '.' || text.back() == '.' || !digits_with_one_point(text, 1)) return false;
    uint64_t seconds = 0;
    size_t i = 1;
    for (; i < text.size() && text[i] != '.'; ++i) {
        seconds = seconds * 10 + static_cast<uint64_t>(text[i] - '0');
        // Also keeps the multiplication by ten from overflowing, however many digits follow.
        if (seconds > 922337203685u) return false;  // beyond 64-bit ticks whatever the fraction
    }
    uint64_t fraction = 0;
    int digits = 0;
    if (i < text.size()) {
        for (++i; i < text.size() && digits < 7; ++i, ++digits) fraction = fraction * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    // Pads to seven digits: "+1.25" reads 25 after two digits, becomes 2500000, and gives 12500000
    // ticks.
    for (; digits < 7; ++digits) fraction *= 10;
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
    if (seconds > (limit - fraction) / 10000000u) return false;
    const auto magnitude = static_cast<int64_t>(seconds * 10000000u + fraction);
    *ticks = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool duration_text(const std::string& text)
{
    // A sign is refused because it is not a digit, so "0.5" passes while "+0.5", ".5" and "" do
    // not.
    return !text.empty() && text[0] != '.' && text.back() != '.' && digits_with_one_point(text, 0);
}

struct tal_reader {
    bool time_keeping_signal;
    bool stop_at_recording_ends;
    std::vector<edf_annotation>* list;
};

// One annotation signal of one record, byte by byte. False when it breaks a rule.
bool walk(const unsigned char* a, size_t length, const tal_reader& how)
{
    std::string token, onset, duration;
    bool onset_seen = false, duration_seen = false, in_duration = false;
    int tal_texts = 0, signal_texts = 0, zeros = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = a[i];
        if (byte == 0x00) {
            if (zeros == 0) {
                // A TAL may end only right after a text end, so an unfinished onset, duration or
                // text fails here.
                if (i > 0 && a[i - 1] != text_end) return false;
                token.clear();
                onset_seen = duration_seen = in_duration = false;
                tal_texts = 0;
            }
            ++zeros;
            continue;
        }
        // One zero separates two TALs; after two or more, only zeros may follow up to the end of
        // the signal.
        if (zeros > 1) return false;
        zeros = 0;
        if (byte != text_end && byte != duration_mark) {
            token += static_cast<char>(byte);
            continue;
        }
        if (byte == duration_mark) {
            // A duration mark is valid only as the byte that ends the onset, so at most one per
            // TAL.
            if (duration_seen || in_duration || onset_seen || tal_texts > 0) return false;
            in_duration = true;
        }
        if (!onset_seen) {
            int64_t ticks = 0;
            if (!onset_ticks(token, &ticks)) return false;
            onset = token;
            onset_seen = true;
        } else if (in_duration) {
            if (!duration_text(token)) return false;
            // The whole token has been checked by now; only its first 15 characters are kept.
            duration = token.substr(0, 15);
            duration_seen = true;
            in_duration = false;
        } else {
            // The first text of the time-keeping signal is the empty one time_keeping has already
            // required, so it yields no entry. Later texts in that same TAL do, each with the
            // TAL's onset and duration.
            if (!(how.time_keeping_signal && signal_texts == 0)) {
                edf_annotation entry;
                std::memset(&entry, 0, sizeof entry);
                onset_ticks(onset, &entry.onset_ticks);
                if (duration_seen) std::memcpy(entry.duration_text, duration.data(), duration.size());
                std::memcpy(entry.description, token.data(), token.size() < 512 ? token.size() : 512);
                how.list->push_back(entry);
                // Matches by prefix and leaves the rest of this signal unchecked; the caller still
                // goes on to the next record.
                if (how.stop_at_recording_ends && token.compare(0, 14, "Recording ends") == 0) return true;
            }
            ++tal_texts;
            ++signal_texts;
        }
        token.clear();
    }
    return true;
}

// The onset of the time-keeping TAL at the start of the first annotation signal.
bool time_keeping(const unsigned char* a, size_t length, int64_t* ticks)
{
    // Guards the unsigned subtraction below, which would wrap for shorter signals.
    if (length < 3) return false;
    size_t end = 0;
    while (end < length - 2 && a[end] != text_end) ++end;
    if (end == length - 2 || a[end + 1] != text_end) return false;
    return onset_ticks(std::string(reinterpret_cast<const char*>(a), end), ticks);
}

}  // namespace

// The bytes must hold every record that file describes, since positions are used without checking
// them against the size.
reference_annotations read_reference_annotations(const std::vector<uint8_t>& bytes, const edf_file& file,
                                                 int annotation_mode)
{
    reference_annotations out;
    const size_t b = file.is_bdf != 0 ? 3 : 2;
    const bool stop = annotation_mode == edf_annotations_until_recording_ends && file.annotation_signal_count == 1;
    int64_t previous = 0;
    for (int64_t record = 0; record < file.record_count; ++record) {
        const size_t start = static_cast<size_t>(file.header_bytes + record * file.record_bytes);
        for (int j = 0; j < file.annotation_signal_count; ++j) {
            const edf_signal& signal = file.signals[file.annotation_signals[j]];
            const unsigned char* a = bytes.data() + start + static_cast<size_t>(signal.record_position);
            const size_t length = static_cast<size_t>(signal.samples_per_record) * b;
            if (a[length - 1] != 0x00) return out;
            if (j == 0) {
                int64_t ticks = 0;
                if (!time_keeping(a, length, &ticks)) return out;
                if (record == 0) {
                    // The first onset must lie below one second: "+0.1234567" gives a start
                    // fraction of 1234567.
                    if (ticks >= 10000000) return out;
                    out.start_fraction = ticks;
                } else {
                    int64_t expected = 0;
                    // Records must follow without gaps: after 1234567 with a duration of 5000000,
                    // only 6234567 is accepted. A sum beyond 64 bits counts as a mismatch.
                    if (__builtin_add_overflow(previous, file.record_duration, &expected) || ticks != expected) return out;
                }
                previous = ticks;
            }
            if (!walk(a, length, tal_reader{j == 0, stop && j == 0, &out.list})) return out;
        }
    }
    out.sound = true;
    return out;
}
