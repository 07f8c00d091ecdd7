/*
 * Rewrites slightly malformed fields of an EDF or BDF header in memory and records each change
 * with its text before and after. The fixed header comes first, because the signal count in it
 * decides where every per-signal field lies. Signal texts, the plus mark and the digital ranges
 * follow, and the ranges need number texts that are already readable. These steps share one
 * mending_state that refers to the caller's bytes, so a later step reads what an earlier one
 * wrote. A number that stays unreadable is left as it is; only a digital range can lead to a
 * refusal.
 */
#include "edftool/header_mends.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "edftool/text_output.h"
#include "engine/format/code_page_1252.h"
#include "engine/format/file_type.h"
#include "engine/format/header_layout.h"
#include "engine/format/number_text.h"
#include "engine/format/sample_format.h"
#include "engine/records.h"

namespace {

enum class number_kind { integer, real };

struct field_place {
    int64_t offset;
    int width;
    const char* name;
    int signal;  // -1 for the fixed header
};

// Works on the caller's bytes directly. signal_count stays 0 until mend_header has read and
// checked it, and label() and of_signal() compute wrong offsets before that.
struct mending_state {
    std::vector<unsigned char>& header;
    header_mending result;
    bool bdf = false;
    int signal_count = 0;

    // text() and put() do not check bounds themselves, so the field must be known to fit before
    // either is called.
    bool holds(const field_place& place) const
    {
        return place.offset + place.width <= static_cast<int64_t>(header.size());
    }
    std::string text(const field_place& place) const
    {
        // The field has no terminator in the header. The copy keeps its padding and gives c_str()
        // an end for the number checks.
        return std::string(reinterpret_cast<const char*>(header.data()) + place.offset, static_cast<size_t>(place.width));
    }
    std::string label(int signal) const
    {
        return trim_right(text({edf_signal_field_offset(edf_field_label, signal_count, signal), 16, "label", signal}));
    }
    void put(const field_place& place, const std::string& after, const std::string& why)
    {
        repair_change change;
        change.field = place.name;
        change.signal = place.signal;
        // The old text has to be taken before the copy below overwrites it.
        change.before = shown_text(text(place));
        if (place.signal >= 0) change.label = shown_text(label(place.signal));  // as the file has it
        std::string padded = after;
        // Pads with spaces, or cuts, to exactly the field's width, so that the neighbouring fields
        // keep their bytes and no old characters remain.
        padded.resize(static_cast<size_t>(place.width), ' ');
        std::copy(padded.begin(), padded.end(), header.begin() + place.offset);
        change.after = shown_text(padded);
        change.why = why;
        result.changes.push_back(change);
    }
    void refuse(const std::string& reason, const std::string& advice)
    {
        // The first refusal stands; later ones are dropped, so reason and advice belong together.
        if (!result.refusal.empty()) return;
        result.refusal = reason;
        result.advice = advice;
    }
};

field_place fixed(edf_fixed_field field, const char* name) { return {field.offset, field.width, name, -1}; }

field_place of_signal(const mending_state& s, edf_signal_field field, int signal, const char* name)
{
    return {edf_signal_field_offset(field, s.signal_count, signal), field.width, name, signal};
}

// The text a header text becomes: each byte outside printable ASCII its look-alike.
void mend_printable(mending_state& s, const field_place& place)
{
    if (!s.holds(place)) return;
    std::string text = s.text(place);
    std::string printable = text;
    edf_sanitize_text(&printable[0], place.width);
    if (printable == text) return;
    s.put(place, trim_right(printable),
          "bytes outside printable ASCII, which the EDF+ standard allows alone in a header: each becomes its "
          "nearest printable character");
}

// The format checks return 0 for a well-formed number, hence the comparison.
bool reads_as(const std::string& text, number_kind kind)
{
    return (kind == number_kind::integer ? edf_is_integer_text(text.c_str()) : edf_is_number_text(text.c_str())) == 0;
}

// A number written after spaces, or with a decimal comma, means one value: the reader's form of it.
void mend_number(mending_state& s, const field_place& place, number_kind kind)
{
    if (!s.holds(place)) return;
    const std::string text = s.text(place);
    // A number the reader already accepts is not touched, so it adds no entry to the changes.
    if (reads_as(text, kind)) return;
    const size_t first = text.find_first_not_of(' ');
    // A blank field holds no number to move forward.
    if (first == std::string::npos) return;
    std::string value = trim_right(text.substr(first));
    std::string why = "a number written after spaces: the EDF+ standard puts it first, spaces after it";
    // One comma and no point can be read as a decimal comma: "1,5" becomes "1.5". "1,234.5" and
    // "1,2,3" do not qualify and keep their commas.
    const bool one_comma = std::count(value.begin(), value.end(), ',') == 1 && value.find('.') == std::string::npos;
    if (kind == number_kind::real && one_comma) {
        value[value.find(',')] = '.';
        why = first > 0 ? "a decimal comma written after spaces: the EDF+ standard writes a point, and the number first"
                        : "a decimal comma: the EDF+ standard writes a point";
    }
    // The candidate must pass the reader's own check before it is written, so a field such as "
    // abc" stays as it was.
    if (!reads_as(value, kind)) return;  // not one value: the reader says why
    s.put(place, value, why);
}

void mend_fixed_header(mending_state& s)
{
    mend_printable(s, fixed(edf_field_patient, "patient identification"));
    mend_printable(s, fixed(edf_field_recording, "recording identification"));
    mend_printable(s, fixed(edf_field_reserved, "reserved"));
    mend_number(s, fixed(edf_field_header_bytes, "header size"), number_kind::integer);
    mend_number(s, fixed(edf_field_record_duration, "data-record duration"), number_kind::real);
    mend_number(s, fixed(edf_field_signal_count, "number of signals"), number_kind::integer);
}

// Needs signal_count set and the header long enough for all signals. The four limits are put into
// readable form here, before mend_digital_range parses them.
void mend_signal_texts(mending_state& s)
{
    for (int i = 0; i < s.signal_count; ++i) {
        mend_printable(s, of_signal(s, edf_field_label, i, "label"));
        mend_printable(s, of_signal(s, edf_field_transducer, i, "transducer type"));
        mend_printable(s, of_signal(s, edf_field_physical_unit, i, "physical dimension"));
        mend_printable(s, of_signal(s, edf_field_prefiltering, i, "prefiltering"));
        mend_printable(s, of_signal(s, edf_field_signal_reserved, i, "signal reserved"));
        mend_number(s, of_signal(s, edf_field_physical_min, i, "physical minimum"), number_kind::real);
        mend_number(s, of_signal(s, edf_field_physical_max, i, "physical maximum"), number_kind::real);
        mend_number(s, of_signal(s, edf_field_digital_min, i, "digital minimum"), number_kind::integer);
        mend_number(s, of_signal(s, edf_field_digital_max, i, "digital maximum"), number_kind::integer);
        mend_number(s, of_signal(s, edf_field_samples_per_record, i, "samples per data record"), number_kind::integer);
    }
}

bool is_annotation_label(const mending_state& s, int signal)
{
    const std::string label = s.text(of_signal(s, edf_field_label, signal, "label"));
    // The character after the name must be a space, so a longer label that merely begins with it
    // does not count.
    return label.compare(0, edf_annotation_label_length, edf_annotation_label(s.bdf)) == 0 &&
           label[edf_annotation_label_length] == ' ';
}

// A file marked EDF+ (or BDF+) without the annotation signal that EDF+ needs is a plain file:
// the mark goes, and every data record stays as it is.
void mend_plus_mark(mending_state& s)
{
    const std::string reserved = s.text(fixed(edf_field_reserved, "reserved"));
    // Either of the family's two marks counts, whatever text follows it in the field.
    const bool plus = reserved.compare(0, edf_plus_mark_width, edf_plus_mark(s.bdf, false)) == 0 ||
                      reserved.compare(0, edf_plus_mark_width, edf_plus_mark(s.bdf, true)) == 0;
    if (!plus) return;
    for (int i = 0; i < s.signal_count; ++i)
        if (is_annotation_label(s, i)) return;
    const std::string family = s.bdf ? "BDF" : "EDF";
    // The empty text blanks the whole reserved field, including anything written after the mark.
    s.put(fixed(edf_field_reserved, "reserved"), "",
          "marked " + family + "+ without the annotation signal " + family + "+ needs: it becomes plain " + family +
              ", every data record byte for byte as it was (an annotation signal added would rewrite every record "
              "around time stamps that the file never had)");
}

bool integer_value(const std::string& text, int64_t* value)
{
    if (!reads_as(text, number_kind::integer)) return false;
    const double read = edf_text_to_double(text.c_str());
    // Written as a negated "less than" so that NaN fails too. Below 1e15 a double holds every
    // integer exactly, and the cast to int64_t and later differences cannot overflow.
    if (!(std::fabs(read) < 1e15)) return false;
    *value = static_cast<int64_t>(read);
    return true;
}

bool real_value(const std::string& text, double* value)
{
    if (!reads_as(text, number_kind::real)) return false;
    *value = edf_text_to_double(text.c_str());
    // Text that is well formed may still overflow to infinity, which would spoil the scale
    // computed from it. The value is stored even then, so callers must heed the result.
    return std::isfinite(*value);
}

// "1.07e-05": how far a value moves, read by people.
std::string three_digits(double value)
{
    char text[32];
    // to_chars writes no terminator, so the string is built from the start and the returned end.
    // Three significant digits with sign and exponent fit easily in 32 characters.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3).ptr;
    return std::string(text, end);
}

// A digital range beyond the family's: the limits become the family's and the physical limits
// follow on the same scale, so that each stored value keeps its physical value.
void mend_digital_range(mending_state& s, int signal)
{
    if (is_annotation_label(s, signal)) return;
    const field_place dmin = of_signal(s, edf_field_digital_min, signal, "digital minimum");
    const field_place dmax = of_signal(s, edf_field_digital_max, signal, "digital maximum");
    const field_place pmin = of_signal(s, edf_field_physical_min, signal, "physical minimum");
    const field_place pmax = of_signal(s, edf_field_physical_max, signal, "physical maximum");
    int64_t low = 0, high = 0;
    double physical_low = 0, physical_high = 0;
    if (!integer_value(s.text(dmin), &low) || !integer_value(s.text(dmax), &high) ||
        !real_value(s.text(pmin), &physical_low) || !real_value(s.text(pmax), &physical_high))
        return;  // the reader says what is wrong
    const int64_t family_low = s.bdf ? bdf_digital_low : edf_digital_low;
    const int64_t family_high = s.bdf ? bdf_digital_high : edf_digital_high;
    if (low >= family_low && high <= family_high) return;
    const std::string where = "signal " + std::to_string(signal + 1) + " '" + s.label(signal) + "'";
    const std::string family = std::to_string(family_low) + ".." + std::to_string(family_high);
    const std::string limits = std::to_string(low) + ".." + std::to_string(high);
    // Equal digital limits would divide by zero below, and equal physical limits would give a
    // scale of zero.
    if (low >= high || physical_low == physical_high) return;  // the reader says so
    // With EDF's -32768..32767, limits of -40000..40000 become just that range. A limit already
    // inside stays: 0..40000 becomes 0..32767.
    const int64_t new_low = std::max(low, family_low), new_high = std::min(high, family_high);
    // For example, 40000..50000 in an EDF file gives a new low of 40000 above a new high of 32767,
    // so no range is left.
    if (new_low >= new_high) {
        s.refuse(where + ": its digital range " + limits + " lies wholly outside " + family + ", the " +
                     (s.bdf ? "BDF" : "EDF") + " range, and contradicts every sample the file can store",
                 "decide the digital range the recording device used and write it into the header");
        return;
    }
    // Physical units per digital step. For -40000..40000 meaning -400..400 it is 800 / 80000 =
    // 0.01, so the new limits are -400 + 7232 * 0.01 = -327.68 and -400 + 72767 * 0.01 = 327.67.
    // An inverted signal, with its physical low above its high, just gets a negative gain.
    const double gain = (physical_high - physical_low) / static_cast<double>(high - low);
    const double exact_low = physical_low + static_cast<double>(new_low - low) * gain;
    const double exact_high = physical_low + static_cast<double>(new_high - low) * gain;
    const std::string low_text = real_field_text(exact_low), high_text = real_field_text(exact_high);
    // Both texts are checked before the first put, so a refusal leaves this signal's limits
    // unchanged rather than half rewritten.
    if (low_text.empty() || high_text.empty()) {
        s.refuse(where + ": its digital range " + limits + " lies outside " + family +
                     ", and the physical limits of the family's range do not fit their 8 characters",
                 "decide the signal's digital and physical limits and write them into the header");
        return;
    }
    // Compares the rounded texts, read back, with the exact limits; a limit that is kept counts as
    // 0. The error between the limits runs in a straight line from one end to the other, so the
    // larger end bounds it for every sample in the range.
    const double moved = std::max(new_low != low ? std::fabs(edf_text_to_double(low_text.c_str()) - exact_low) : 0.0,
                                  new_high != high ? std::fabs(edf_text_to_double(high_text.c_str()) - exact_high) : 0.0);
    const std::string why = "the digital range " + limits + " reaches beyond " + family +
                            ", which the samples cannot leave; the physical limits follow on the same scale";
    const std::string follow = why + " (a physical value moves by at most " + three_digits(moved) +
                               ", the rounding of the 8-character field)";
    // A digital limit and its physical partner change together, since moving one alone would alter
    // the scale of every sample.
    if (new_low != low) {
        s.put(dmin, std::to_string(new_low), why);
        s.put(pmin, low_text, follow);
    }
    if (new_high != high) {
        s.put(dmax, std::to_string(new_high), why);
        s.put(pmax, high_text, follow);
    }
    // Tells the caller which stored samples to check. Both limits now lie within the family's
    // range, so the casts to int32_t lose nothing.
    s.result.clips.push_back({signal, static_cast<int32_t>(new_low), static_cast<int32_t>(new_high), limits});
}

}  // namespace

std::string real_field_text(double value)
{
    // Tries the most decimals first and takes the first text that fits, which keeps the most
    // precision: -123.456789 ends at three decimals as "-123.457". A value such as 123456789 is
    // too long even with none.
    for (int decimals = 7; decimals >= 0; --decimals) {
        std::string text = trimmed_text(value, decimals);
        if (text.size() <= 8) return text;
    }
    return "";
}

header_mending mend_header(std::vector<unsigned char>& header)
{
    // Each early return below hands back the changes made so far, and those are already in the
    // header bytes.
    mending_state s{header, {}};
    if (header.size() < static_cast<size_t>(edf_fixed_header_bytes)) return s.result;
    // BDF starts with the byte 0xFF, where EDF has the character '0'.
    s.bdf = header[0] == 0xFF;
    mend_fixed_header(s);
    // The field is four characters wide; the fifth stays zero and ends the text. It is read after
    // the fixed header is mended, so a count written after spaces is already in place.
    char count[5] = {};
    std::memcpy(count, header.data() + edf_field_signal_count.offset, 4);
    if (edf_is_integer_text(count) != 0) return s.result;
    s.signal_count = edf_text_to_int(count);
    // The count must be in range before it is used for sizes and offsets.
    if (s.signal_count < 1 || s.signal_count > edf_max_signals) return s.result;
    // The fixed header takes as much room as one signal's header, hence the + 1: at 256 bytes
    // each, two signals need 768.
    if (header.size() < static_cast<size_t>(edf_signal_header_bytes) * static_cast<size_t>(s.signal_count + 1))
        return s.result;
    mend_signal_texts(s);
    // Runs after the labels are mended, because it looks for the annotation signal by its label.
    mend_plus_mark(s);
    for (int i = 0; i < s.signal_count; ++i) mend_digital_range(s, i);
    return s.result;
}
