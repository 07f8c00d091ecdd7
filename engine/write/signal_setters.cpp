/*
 * Stores the configuration of a file being written in the record behind its handle. The per-signal
 * setters find their target through target_of, check the value and the frozen state, and assign
 * last, so a refused call leaves the old setting in place. They may be called in any order before
 * the header is written, and no setter compares its value with another setting.
 */
#include "engine/write/signal_setters.h"

#include <cstring>

#include "engine/format/sample_format.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/duration_text.h"
#include "engine/write/record_layout.h"

namespace {

constexpr int64_t shortest_duration = 10000;      // 1 ms in ticks
constexpr int64_t longest_duration = 600000000;   // 60 s
constexpr int64_t ticks_per_duration_unit = 100;  // 10 us

// The writer and the signal a per-signal setter addresses; both null for a bad handle or index.
struct signal_target {
    edf_file* file;
    edf_signal* signal;
};

signal_target target_of(int handle, int signal)
{
    edf_file* file = edf_writer_at(handle);
    if (file == nullptr) return {nullptr, nullptr};
    // In a writer signal_count leaves out the annotation signals, so those cannot be addressed
    // here.
    if (signal < 0 || signal >= file->signal_count) return {nullptr, nullptr};
    return {file, &file->signals[signal]};
}

// Once the header is on disk the configuration is frozen: a change would make the data
// records disagree with the header (and a completed record implies a written header).
bool is_frozen(const edf_file* file) { return file->record_count != 0 || edf_layout_is_fixed(file); }

// The other kind, BDF+, has 24-bit samples and wider digital limits.
bool is_16_bit(const edf_file* file) { return file->is_edf != 0; }

// The field must hold width + 1 bytes, which is why the callers pass its size less one.
void copy_text(char* field, int width, const char* text)
{
    int i = 0;
    for (; i < width && text[i] != '\0'; ++i) field[i] = text[i];
    // Clears the rest through field[width], so the text is terminated and nothing of a longer
    // earlier text stays behind: "EEG" at width 16 is followed by 14 zeros.
    for (; i <= width; ++i) field[i] = '\0';
    // Trimming comes after the cut, so leading spaces in the caller's text use up part of the
    // width.
    edf_trim_spaces(field);
}

}  // namespace

int edf_set_samplefrequency(int handle, int signal, int32_t samples_per_record)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    if (samples_per_record < 1) return edf_error_argument;
    if (is_frozen(target.file)) return edf_error_argument;
    target.signal->samples_per_record = samples_per_record;
    return edf_ok;
}

int edf_set_physical_maximum(int handle, int signal, double value)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    if (is_frozen(target.file)) return edf_error_argument;
    target.signal->physical_max = value;
    return edf_ok;
}

int edf_set_physical_minimum(int handle, int signal, double value)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    if (is_frozen(target.file)) return edf_error_argument;
    target.signal->physical_min = value;
    return edf_ok;
}

int edf_set_digital_maximum(int handle, int signal, int32_t value)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    // The limit depends on the file type: 40000 is refused for EDF+ and taken for BDF+.
    if (value > (is_16_bit(target.file) ? edf_digital_high : bdf_digital_high)) {
        return edf_error_argument;
    }
    if (is_frozen(target.file)) return edf_error_argument;
    target.signal->digital_max = value;
    return edf_ok;
}

int edf_set_digital_minimum(int handle, int signal, int32_t value)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    if (value < (is_16_bit(target.file) ? edf_digital_low : bdf_digital_low)) {
        return edf_error_argument;
    }
    if (is_frozen(target.file)) return edf_error_argument;
    target.signal->digital_min = value;
    return edf_ok;
}

int edf_set_label(int handle, int signal, const char* label)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    if (label == nullptr) return edf_error_argument;
    if (is_frozen(target.file)) return edf_error_argument;
    copy_text(target.signal->signal_label, sizeof target.signal->signal_label - 1, label);
    return edf_ok;
}

int edf_set_physical_dimension(int handle, int signal, const char* dimension)
{
    const signal_target target = target_of(handle, signal);
    if (target.signal == nullptr) return edf_error_argument;
    if (dimension == nullptr) return edf_error_argument;
    if (is_frozen(target.file)) return edf_error_argument;
    copy_text(target.signal->physical_unit, sizeof target.signal->physical_unit - 1, dimension);
    return edf_ok;
}

int edf_set_datarecord_duration(int handle, int32_t duration)
{
    // Widened before the multiplication, so no 32-bit argument overflows; the tick setter does the
    // range check. 100,000 units become 10,000,000 ticks, which is 1 s.
    return edf_set_datarecord_duration_ticks(handle, int64_t{duration} * ticks_per_duration_unit);
}

int edf_set_datarecord_duration_ticks(int handle, int64_t ticks)
{
    edf_file* file = edf_writer_at(handle);
    if (file == nullptr) return edf_error_argument;
    if (is_frozen(file)) return edf_error_argument;
    if (ticks < shortest_duration || ticks > longest_duration) return edf_error_argument;
    // Being in range is not enough: 78,125 ticks lie within it, but "0.0078125" takes nine
    // characters.
    if (!edf_record_duration_fits(ticks)) return edf_error_argument;
    file->record_duration = ticks;
    // The same duration in seconds; the two fields must change together.
    file->record_seconds = static_cast<double>(ticks) / edf_ticks_per_second;
    return edf_ok;
}

void edf_trim_spaces(char* text)
{
    if (text == nullptr) return;
    size_t leading = 0;
    while (text[leading] == ' ') ++leading;
    // Source and target overlap, hence memmove; the + 1 carries the terminator along. A text of
    // spaces alone moves just its terminator and becomes empty.
    std::memmove(text, text + leading, std::strlen(text + leading) + 1);
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}
