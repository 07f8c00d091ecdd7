// The signal headers: one 256-byte header per signal, stored field by field.
#include <cstring>

#include "engine/format/file_type.h"
#include "engine/format/header_layout.h"
#include "engine/format/number_text.h"
#include "engine/format/sample_format.h"
#include "engine/read/header_fields.h"
#include "engine/read/header_steps.h"
#include "engine/result_codes.h"

namespace {

constexpr double shortest_record_seconds = 0.0000001;

// What every step shares: the raw header bytes, the file being filled in and the diagnostic. The
// methods are const but write through the pointers, and the refusing ones return the error code so
// that a step can return their result directly.
struct signal_check {
    const unsigned char* header;
    edf_file* file;
    edf_diagnostic* diagnostic;

    bool plus() const { return file->is_edf_plus != 0 || file->is_bdf_plus != 0; }
    bool bdf() const { return file->is_bdf != 0; }
    int32_t low() const { return bdf() ? bdf_digital_low : edf_digital_low; }
    int32_t high() const { return bdf() ? bdf_digital_high : edf_digital_high; }
    bool annotation(int signal) const { return file->signals[signal].is_annotation != 0; }

    // One field of all signals lies together before the next field begins, so the place depends on
    // signal_count, which must be set before any step runs.
    const unsigned char* at(edf_signal_field field, int signal) const
    {
        return header + edf_signal_field_offset(field, file->signal_count, signal);
    }
    bool printable(edf_signal_field field, int signal) const
    {
        return edf_is_printable(at(field, signal), field.width);
    }
    // `out` needs room for the field and a terminator: the callers give 9 bytes for the number
    // fields and 81 for the long texts.
    void text(edf_signal_field field, int signal, char* out) const
    {
        edf_copy_field(at(field, signal), field.width, out);
    }

    // Records the broken rule, then the signal with its label, then the bytes found in the field.
    // The label is passed straight from the header, where no terminator follows it. A null
    // `required` is for callers that format the requirement themselves afterwards.
    int refuse(edf_signal_field field, int signal, const char* name, const char* rule,
               const char* required) const
    {
        edf_refuse(diagnostic, edf_error_format, rule, name, required);
        edf_diagnose_signal(diagnostic, signal, reinterpret_cast<const char*>(at(edf_field_label, signal)));
        edf_diagnose_found(diagnostic, at(field, signal), static_cast<size_t>(field.width));
        return edf_error_format;
    }
    // The limits depend on the file type, so the requirement is formatted after refuse has filled
    // in the rest: for an EDF file it reads "within -32768..32767".
    int refuse_range(edf_signal_field field, int signal, const char* name, const char* rule) const
    {
        refuse(field, signal, name, rule, nullptr);
        edf_diagnose_required(diagnostic, "within %d..%d", static_cast<int>(low()), static_cast<int>(high()));
        return edf_error_format;
    }
};

// Finds the annotation signals, which later steps treat differently, and lists their indexes in
// file order. is_annotation is set here but not cleared, so the signals must arrive with it at 0.
int check_labels(const signal_check& c)
{
    const auto field = edf_field_label;
    edf_file* file = c.file;
    file->annotation_signal_count = 0;
    for (int i = 0; i < file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, "label", "label-printable", "printable ASCII");
        const unsigned char* label = c.at(field, i);
        // The space after the name keeps a longer word with the same beginning from matching. Only
        // the label of the file's own type counts: in a BDF+ file "EDF Annotations" names an
        // ordinary signal, and in a plain file both names do.
        const bool marks_annotations = c.plus() &&
                                       std::memcmp(label, edf_annotation_label(c.bdf()), edf_annotation_label_length) == 0 &&
                                       label[edf_annotation_label_length] == ' ';
        if (marks_annotations) {
            file->annotation_signals[file->annotation_signal_count++] = i;
            file->signals[i].is_annotation = 1;
        }
        c.text(field, i, file->signals[i].signal_label);
    }
    return 0;
}

// Relies on the count that check_labels leaves; plain EDF and BDF files pass without an annotation
// signal.
int check_annotation_signal_present(const signal_check& c)
{
    if (!c.plus() || c.file->annotation_signal_count > 0) return 0;
    edf_refuse(c.diagnostic, edf_error_format, "annotation-signal-missing", "annotation signal",
               c.bdf() ? "a BDF+ file needs a signal labelled \"BDF Annotations\""
                       : "an EDF+ file needs a signal labelled \"EDF Annotations\"");
    return edf_error_format;
}

// Only a file of annotation signals alone may have records of no duration.
int check_duration_lower_bound(const signal_check& c)
{
    // With one signal that is an annotation signal, a duration of 0 passes; with an ordinary
    // signal beside it the counts differ and 0 is refused.
    const bool annotations_only = c.plus() && c.file->annotation_signal_count == c.file->signal_count;
    if (annotations_only || c.file->record_seconds >= shortest_record_seconds) return 0;
    edf_refuse(c.diagnostic, edf_error_format, "duration-too-short", "data-record duration",
               "at least 0.0000001 s in a file with ordinary signals");
    // The duration belongs to the file and not to a signal, so the found bytes are taken from the
    // header directly and no signal is named.
    edf_diagnose_found(c.diagnostic, c.header + edf_field_record_duration.offset,
                       static_cast<size_t>(edf_field_record_duration.width));
    return edf_error_format;
}

// Transducer type and prefiltering: printable, and blank for an annotation signal.
int check_blank_for_annotations(const signal_check& c, edf_signal_field field, const char* name,
                                const char* rule, char (edf_signal::*store)[81])
{
    for (int i = 0; i < c.file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, name, "printable", "printable ASCII");
        // `store` picks the member that takes the text, so one loop serves both the transducer
        // type and the prefiltering.
        c.text(field, i, c.file->signals[i].*store);
        if (c.plus() && c.annotation(i) && !edf_is_blank(c.at(field, i), field.width))
            return c.refuse(field, i, name, rule, "all spaces in an annotation signal");
    }
    return 0;
}

int check_physical_units(const signal_check& c)
{
    const auto field = edf_field_physical_unit;
    for (int i = 0; i < c.file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, "physical dimension", "unit-printable", "printable ASCII");
        c.text(field, i, c.file->signals[i].physical_unit);
    }
    return 0;
}

int check_physical_minimums(const signal_check& c)
{
    const auto field = edf_field_physical_min;
    char text[9];
    for (int i = 0; i < c.file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, "physical minimum", "physical-min-printable", "printable ASCII");
        c.text(field, i, text);
        // The text checks return 0 for a well-formed number, so a nonzero result is the refusal.
        if (edf_is_number_text(text) != 0)
            return c.refuse(field, i, "physical minimum", "physical-min-number", "a number text");
        // Stored for all signals before the maximums are read, because that step compares each
        // maximum with it.
        c.file->signals[i].physical_min = edf_text_to_double(text);
    }
    return 0;
}

int check_physical_maximums(const signal_check& c)
{
    const auto field = edf_field_physical_max;
    char text[9];
    for (int i = 0; i < c.file->signal_count; ++i) {
        edf_signal& signal = c.file->signals[i];
        if (!c.printable(field, i)) return c.refuse(field, i, "physical maximum", "physical-max-printable", "printable ASCII");
        c.text(field, i, text);
        if (edf_is_number_text(text) != 0)
            return c.refuse(field, i, "physical maximum", "physical-max-number", "a number text");
        signal.physical_max = edf_text_to_double(text);
        // A maximum below the minimum is allowed: the scale is then negative.
        if (signal.physical_max == signal.physical_min)
            return c.refuse(field, i, "physical maximum", "physical-range-empty", "different from the physical minimum");
    }
    return 0;
}

int check_digital_minimums(const signal_check& c)
{
    const auto field = edf_field_digital_min;
    char text[9];
    for (int i = 0; i < c.file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, "digital minimum", "digital-min-printable", "printable ASCII");
        c.text(field, i, text);
        if (edf_is_integer_text(text) != 0)
            return c.refuse(field, i, "digital minimum", "digital-min-integer", "an integer text");
        int32_t value = 0;
        const bool fits = edf_truncate_to_int32(edf_text_to_double(text), &value);
        // Tested before the general range so that the diagnostic names the stricter rule: in an
        // EDF+ annotation signal both -32767, which an ordinary signal may have, and -40000 are
        // refused as annotation-digital-min.
        if (c.plus() && c.annotation(i) && (!fits || value != c.low()))
            return c.refuse(field, i, "digital minimum", "annotation-digital-min",
                            c.bdf() ? "-8388608 in an annotation signal" : "-32768 in an annotation signal");
        // `fits` comes first because `value` means nothing when the conversion failed. The limits
        // follow the file type: -40000 passes in a BDF file and is refused in an EDF file.
        if (!fits || value < c.low() || value > c.high())
            return c.refuse_range(field, i, "digital minimum", "digital-min-range");
        c.file->signals[i].digital_min = value;
    }
    return 0;
}

// Works like the minimum step and needs its results, since each maximum must also lie above the
// stored minimum.
int check_digital_maximums(const signal_check& c)
{
    const auto field = edf_field_digital_max;
    char text[9];
    for (int i = 0; i < c.file->signal_count; ++i) {
        edf_signal& signal = c.file->signals[i];
        if (!c.printable(field, i)) return c.refuse(field, i, "digital maximum", "digital-max-printable", "printable ASCII");
        c.text(field, i, text);
        if (edf_is_integer_text(text) != 0)
            return c.refuse(field, i, "digital maximum", "digital-max-integer", "an integer text");
        int32_t value = 0;
        const bool fits = edf_truncate_to_int32(edf_text_to_double(text), &value);
        if (c.plus() && c.annotation(i) && (!fits || value != c.high()))
            return c.refuse(field, i, "digital maximum", "annotation-digital-max",
                            c.bdf() ? "8388607 in an annotation signal" : "32767 in an annotation signal");
        if (!fits || value < c.low() || value > c.high())
            return c.refuse_range(field, i, "digital maximum", "digital-max-range");
        signal.digital_max = value;
        // Unlike the physical range, the digital one may not be reversed, so maximum minus minimum
        // is at least 1 for every signal that passes. An EDF minimum of 32767 gets through the
        // step before, but then no maximum can pass here.
        if (value <= signal.digital_min) {
            c.refuse(field, i, "digital maximum", "digital-range-empty", nullptr);
            edf_diagnose_required(c.diagnostic, "above the digital minimum %d", static_cast<int>(signal.digital_min));
            return edf_error_format;
        }
    }
    return 0;
}

// Adds up the samples of all signals, annotation signals included, since together they make up the
// data record, and derives the record's size in bytes from the sum.
int check_samples_per_record(const signal_check& c)
{
    const auto field = edf_field_samples_per_record;
    edf_file* file = c.file;
    char text[9];
    int64_t samples = 0;  // 512 signals of at most 99,999,999 samples: far inside 64 bits
    // Stays 0 when a signal or the total is refused; the real size is set only after the limit
    // check.
    file->record_bytes = 0;
    for (int i = 0; i < file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, "samples per data record", "samples-printable", "printable ASCII");
        c.text(field, i, text);
        if (edf_is_integer_text(text) != 0)
            return c.refuse(field, i, "samples per data record", "samples-integer", "an integer text");
        int32_t value = 0;
        if (!edf_truncate_to_int32(edf_text_to_double(text), &value) || value < 1)
            return c.refuse(field, i, "samples per data record", "samples-range", "at least 1");
        file->signals[i].samples_per_record = value;
        samples += value;
    }
    // Eight signals of 256 samples give 2048 samples: 4096 bytes at 2 bytes each in EDF, 6144 at 3
    // bytes each in BDF.
    const int64_t bytes = samples * edf_bytes_per_sample(*file);
    const int64_t limit = c.bdf() ? bdf_record_bytes_limit : edf_record_bytes_limit;
    if (bytes > limit) {
        edf_refuse(c.diagnostic, edf_error_format, "record-too-large", "data-record size", nullptr);
        edf_diagnose_required(c.diagnostic, "%lld bytes, at most %lld (5,242,880 samples)",
                              static_cast<long long>(bytes), static_cast<long long>(limit));
        return edf_error_format;
    }
    // The narrowing loses nothing, because the limit check comes first: 5,242,880 samples of 3
    // bytes are 15,728,640 bytes, far below the int32_t maximum.
    file->record_bytes = static_cast<int32_t>(bytes);
    return 0;
}

// The reserved text is only checked for printable characters; it is not kept in the file's
// signals.
int check_signal_reserved(const signal_check& c)
{
    const auto field = edf_field_signal_reserved;
    for (int i = 0; i < c.file->signal_count; ++i) {
        if (!c.printable(field, i)) return c.refuse(field, i, "signal reserved", "signal-reserved-printable", "printable ASCII");
    }
    return 0;
}

}  // namespace

// Each step passes over all signals before the next begins.
int edf_check_signal_headers(const unsigned char* header, edf_file* file, edf_diagnostic* diagnostic)
{
    // The order matters: the labels come first because they decide which signals are annotation
    // signals, and each minimum comes before its maximum. The first refusal ends the check, so a
    // bad label in signal 5 is reported before a bad digital minimum in signal 0. Fields stored by
    // then stay in `file`, which is complete only when the result is 0.
    const signal_check c{header, file, diagnostic};
    int result = 0;
    if ((result = check_labels(c)) != 0) return result;
    if ((result = check_annotation_signal_present(c)) != 0) return result;
    if ((result = check_duration_lower_bound(c)) != 0) return result;
    if ((result = check_blank_for_annotations(c, edf_field_transducer, "transducer type",
                                              "annotation-transducer-blank", &edf_signal::transducer_type)) != 0)
        return result;
    if ((result = check_physical_units(c)) != 0) return result;
    if ((result = check_physical_minimums(c)) != 0) return result;
    if ((result = check_physical_maximums(c)) != 0) return result;
    if ((result = check_digital_minimums(c)) != 0) return result;
    if ((result = check_digital_maximums(c)) != 0) return result;
    if ((result = check_blank_for_annotations(c, edf_field_prefiltering, "prefiltering",
                                              "annotation-prefiltering-blank", &edf_signal::prefiltering)) != 0)
        return result;
    if ((result = check_samples_per_record(c)) != 0) return result;
    return check_signal_reserved(c);
}
