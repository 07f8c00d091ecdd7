/*
 * Composes EDF and BDF files in memory, byte by byte, and puts bytes into temporary files. A
 * file_builder gathers settings through chained calls and renders only on request: bytes() joins
 * header() with one record() per data record, and record() takes samples from digital_ and
 * annotation text from annotation_content(). signals_ and digital_ are parallel lists indexed by
 * file signal, and add_signal() keeps them in step. Rendering is const, so a builder can be
 * changed and rendered again. temp_file knows nothing of the builder and takes finished bytes.
 */
#include "support/edf_builder.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <random>
#include <sstream>
#include <stdexcept>

namespace edf_test {

namespace {

// A tick is 100 ns, so a fraction of a second has at most seven decimal digits; onset_text() pads
// to that number.
constexpr int64_t ticks_per_second = 10000000;

// Writes exactly `width` bytes: "uV" in a field of 8 becomes "uV" and six spaces, and a longer
// text loses its end. The vector must already reach offset + width, because the indexing is
// unchecked.
void put_text(std::vector<uint8_t>& bytes, int64_t offset, int width, const std::string& text)
{
    for (int i = 0; i < width; ++i) {
        bytes[static_cast<size_t>(offset + i)] =
            static_cast<uint8_t>(i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ');
    }
}

// The default digital values sweep the whole range, so that both signs and both extremes occur.
std::function<int32_t(int64_t)> default_digital(int index, int32_t low, int32_t high)
{
    return [index, low, high](int64_t k) {
        // Widened to 64 bits before the subtraction, so high - low + 1 is computed without int32
        // overflow.
        const int64_t span = int64_t{high} - low + 1;
        // 7919 shares no factor with a span of 65536 or 16777216, so the values repeat only after
        // the whole range has been visited. The index term shifts the sequence, so signals differ
        // at the same k. For signal 0 of an EDF file, k = 0 gives -32768 + 12345 = -20423 and k =
        // 1 gives -12504.
        const int64_t step = (k * 7919 + int64_t{index} * 104729 + 12345) % span;
        return static_cast<int32_t>(low + step);
    };
}

// A number text as a reader takes it, whatever the locale: the file's own texts, parsed apart
// from the engine that is being tested.
double number_of(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // A text that does not begin with a number leaves 0 here, without an error.
    double value = 0.0;
    in >> value;
    return value;
}

}  // namespace

bool is_bdf(file_kind kind) { return kind == file_kind::bdf || kind == file_kind::bdf_plus; }
bool is_plus(file_kind kind) { return kind == file_kind::edf_plus || kind == file_kind::bdf_plus; }

std::string onset_text(int64_t ticks)
{
    // Negated as unsigned, since negating the lowest int64_t would overflow.
    const uint64_t magnitude = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    std::string text = (ticks < 0 ? "-" : "+") + std::to_string(magnitude / ticks_per_second);
    uint64_t fraction = magnitude % ticks_per_second;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // Restores the leading zeros that to_string drops: 500000 ticks become "0500000", then
        // "05" once the trailing zeros go, giving "+0.05". The fraction is not zero here, so the
        // loop that strips zeros stops at a digit.
        digits.insert(0, 7 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

std::string tal(const std::string& onset, const std::vector<std::string>& texts, const std::string& duration)
{
    std::string bytes = onset;
    if (!duration.empty()) bytes += '\x15' + duration;
    // Closes the time part, whether or not a duration preceded it. Each text then brings its own
    // 0x14, so a single empty text gives two in a row, the form of a time-keeping TAL.
    bytes += '\x14';
    for (const std::string& text : texts) bytes += text + '\x14';
    bytes += '\0';
    return bytes;
}

void put_field(std::vector<uint8_t>& bytes, edf_fixed_field field, const std::string& text)
{
    put_text(bytes, field.offset, field.width, text);
}

void put_signal_field(std::vector<uint8_t>& bytes, edf_signal_field field, int signal_count, int signal,
                      const std::string& text)
{
    put_text(bytes, edf_signal_field_offset(field, signal_count, signal), field.width, text);
}

file_builder::file_builder(file_kind kind)
    : kind_(kind),
      patient_("X F 04-JUL-1960 Jane_Doe"),
      recording_("Startdate 17-APR-2024 X X X"),
      reserved_(kind == file_kind::edf_plus ? "EDF+C" : kind == file_kind::bdf_plus ? "BDF+C" : "")
{
    // Needs kind_ already set, because add_signal() takes the digital range from it. The ordinary
    // signal becomes index 0 and the annotation signal index 1.
    add_signal(signal_fields{});
    if (is_plus(kind)) add_signal(annotation_signal());
}

file_builder& file_builder::patient(std::string text) { patient_ = std::move(text); return *this; }
file_builder& file_builder::recording(std::string text) { recording_ = std::move(text); return *this; }
file_builder& file_builder::records(int64_t count) { records_ = count; return *this; }
file_builder& file_builder::duration(int64_t ticks) { duration_ = ticks; return *this; }
file_builder& file_builder::start_fraction(int64_t ticks) { start_fraction_ = ticks; return *this; }
file_builder& file_builder::reserved(std::string text) { reserved_ = std::move(text); return *this; }

file_builder& file_builder::start(std::string date, std::string time)
{
    date_ = std::move(date);
    time_ = std::move(time);
    return *this;
}

file_builder& file_builder::signals(std::vector<signal_fields> list)
{
    signals_.clear();
    // The sample functions go with the old signals, so samples() has to be called after signals(),
    // not before.
    digital_.clear();
    for (signal_fields& fields : list) add_signal(std::move(fields));
    return *this;
}

file_builder& file_builder::add_signal(signal_fields fields)
{
    // Taken before the push, so it is the file index of the new signal.
    const int index = signal_count();
    signals_.push_back(std::move(fields));
    digital_.push_back(default_digital(index, digital_low(), digital_high()));
    return *this;
}

// The reference points into signals_, so a later add_signal() or signals() may invalidate it. An
// index out of range throws.
signal_fields& file_builder::signal(int index) { return signals_.at(static_cast<size_t>(index)); }

signal_fields file_builder::annotation_signal(int samples_per_record) const
{
    return edf_test::annotation_signal(kind_, samples_per_record);
}

signal_fields annotation_signal(file_kind kind, int samples_per_record)
{
    signal_fields fields;
    fields.label = is_bdf(kind) ? "BDF Annotations" : "EDF Annotations";
    fields.transducer = "";
    fields.unit = "";
    fields.physical_min = "-1";
    fields.physical_max = "1";
    fields.prefiltering = "";
    fields.samples_per_record = samples_per_record;
    fields.annotation = true;
    return fields;
}

file_builder& file_builder::samples(int index, std::function<int32_t(int64_t)> digital)
{
    // The function is called anew for each rendering and each expected value, so it should depend
    // on k alone; otherwise the file and physical_values() disagree.
    digital_.at(static_cast<size_t>(index)) = std::move(digital);
    return *this;
}

int32_t file_builder::digital(int index, int64_t k) const { return digital_.at(static_cast<size_t>(index))(k); }

int32_t file_builder::digital_low() const { return is_bdf(kind_) ? -8388608 : -32768; }
int32_t file_builder::digital_high() const { return is_bdf(kind_) ? 8388607 : 32767; }

double file_builder::physical(int index, int32_t digital) const
{
    const signal_fields& fields = signals_.at(static_cast<size_t>(index));
    const double pmin = number_of(fields.physical_min);
    const double pmax = number_of(fields.physical_max);
    const double dmin = fields.digital_min.empty() ? digital_low() : number_of(fields.digital_min);
    const double dmax = fields.digital_max.empty() ? digital_high() : number_of(fields.digital_max);
    // Linear map that sends dmin to pmin and dmax to pmax. With the default EDF signal, -32768
    // gives -1000, 32767 gives 1000 and 0 gives about 0.015, as the digital range is not
    // symmetric.
    return pmin + (digital - dmin) * (pmax - pmin) / (dmax - dmin);
}

std::vector<double> file_builder::physical_values(int index, int64_t from, int64_t count) const
{
    std::vector<double> values;
    for (int64_t k = from; k < from + count; ++k) values.push_back(physical(index, digital(index, k)));
    return values;
}

file_builder& file_builder::annotate(int64_t record, std::string tals, int annotation_signal)
{
    annotations_.push_back({record, annotation_signal, std::move(tals), false});
    return *this;
}

file_builder& file_builder::annotation_bytes(int64_t record, std::string bytes, int annotation_signal)
{
    annotations_.push_back({record, annotation_signal, std::move(bytes), true});
    return *this;
}

int64_t file_builder::record_bytes() const
{
    // Annotation signals count too, their size being stated in samples: the default EDF+ record
    // has (10 + 30) * 2 = 80 bytes, the BDF+ one 120.
    int64_t samples = 0;
    for (const signal_fields& fields : signals_) samples += fields.samples_per_record;
    return samples * bytes_per_sample();
}

int file_builder::file_index_of_annotation_signal(int annotation_signal) const
{
    int seen = 0;
    for (int i = 0; i < signal_count(); ++i) {
        if (signals_[static_cast<size_t>(i)].annotation && seen++ == annotation_signal) return i;
    }
    return -1;
}

std::string file_builder::annotation_content(int64_t record, int signal) const
{
    int annotation_signal = 0;
    // Turns the file index into the rank among annotation signals, which is how annotate() and
    // annotation_bytes() address them.
    for (int i = 0; i < signal; ++i) annotation_signal += signals_[static_cast<size_t>(i)].annotation ? 1 : 0;
    std::string content;
    // Only the first annotation signal keeps time. With the defaults, record 2 starts with "+2"
    // 0x14 0x14 0x00.
    if (annotation_signal == 0) content = tal(onset_text(start_fraction_ + record * duration_), {""});
    for (const annotation_text& text : annotations_) {
        if (text.record != record || text.annotation_signal != annotation_signal) continue;
        if (text.replaces) {
            // Drops what was gathered so far, the time-keeping TAL included. Entries apply in call
            // order, so an annotate() made after annotation_bytes() still appends.
            content = text.bytes;
        } else {
            content += text.bytes;
        }
    }
    return content;
}

std::vector<uint8_t> file_builder::header() const
{
    const int ns = signal_count();
    // Filled with spaces, so whatever no field overwrites stays blank.
    std::vector<uint8_t> bytes(static_cast<size_t>(header_bytes()), ' ');
    if (is_bdf(kind_)) {
        // Two literals, because in "\xffBIOSEMI" the B would be read as another hex digit of the
        // escape.
        put_field(bytes, edf_field_version, std::string("\xff") + "BIOSEMI");
    } else {
        put_field(bytes, edf_field_version, "0");
    }
    put_field(bytes, edf_field_patient, patient_);
    put_field(bytes, edf_field_recording, recording_);
    put_field(bytes, edf_field_start_date, date_);
    put_field(bytes, edf_field_start_time, time_);
    put_field(bytes, edf_field_header_bytes, std::to_string(header_bytes()));
    put_field(bytes, edf_field_reserved, reserved_);
    put_field(bytes, edf_field_record_count, std::to_string(records_));
    // onset_text() puts a sign in front, which this field does without when positive: "+1" becomes
    // "1". A minus is put back below.
    std::string seconds = onset_text(duration_).substr(1);
    if (duration_ < 0) seconds = "-" + seconds;
    put_field(bytes, edf_field_record_duration, seconds);
    put_field(bytes, edf_field_signal_count, std::to_string(ns));
    for (int i = 0; i < ns; ++i) {
        const signal_fields& s = signals_[static_cast<size_t>(i)];
        // The signal count goes along because the header stores each field for all signals
        // together, labels first, so a field's offset depends on it.
        put_signal_field(bytes, edf_field_label, ns, i, s.label);
        put_signal_field(bytes, edf_field_transducer, ns, i, s.transducer);
        put_signal_field(bytes, edf_field_physical_unit, ns, i, s.unit);
        put_signal_field(bytes, edf_field_physical_min, ns, i, s.physical_min);
        put_signal_field(bytes, edf_field_physical_max, ns, i, s.physical_max);
        put_signal_field(bytes, edf_field_digital_min, ns, i,
                         s.digital_min.empty() ? std::to_string(digital_low()) : s.digital_min);
        put_signal_field(bytes, edf_field_digital_max, ns, i,
                         s.digital_max.empty() ? std::to_string(digital_high()) : s.digital_max);
        put_signal_field(bytes, edf_field_prefiltering, ns, i, s.prefiltering);
        put_signal_field(bytes, edf_field_samples_per_record, ns, i, std::to_string(s.samples_per_record));
        put_signal_field(bytes, edf_field_signal_reserved, ns, i, s.reserved);
    }
    return bytes;
}

std::vector<uint8_t> file_builder::record(int64_t index) const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(record_bytes()));
    const int b = bytes_per_sample();
    for (int i = 0; i < signal_count(); ++i) {
        const signal_fields& s = signals_[static_cast<size_t>(i)];
        const size_t size = static_cast<size_t>(s.samples_per_record) * static_cast<size_t>(b);
        if (s.annotation) {
            const std::string content = annotation_content(index, i);
            // Content that fills the signal exactly is accepted; one byte more throws, so a TAL is
            // never cut silently.
            if (content.size() > size) throw std::length_error("annotations overflow signal " + std::to_string(i));
            bytes.insert(bytes.end(), content.begin(), content.end());
            bytes.insert(bytes.end(), size - content.size(), 0);
            continue;
        }
        // k runs on across records: with 10 samples per record, record 2 covers samples 20 to 29.
        for (int64_t k = index * s.samples_per_record; k < (index + 1) * s.samples_per_record; ++k) {
            const uint32_t d = static_cast<uint32_t>(digital(i, k));
            // Low byte first, in two's complement: -2 is FE FF in EDF and FE FF FF in BDF.
            for (int byte = 0; byte < b; ++byte) bytes.push_back(static_cast<uint8_t>(d >> (8 * byte)));
        }
    }
    return bytes;
}

std::vector<uint8_t> file_builder::bytes() const
{
    std::vector<uint8_t> all = header();
    // A count of zero or below, such as -1, still goes into the header as text but adds no
    // records.
    for (int64_t i = 0; i < records_; ++i) {
        const std::vector<uint8_t> one = record(i);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

temp_file::temp_file(const std::string& suffix)
{
    static std::atomic<unsigned> counter{0};
    // Drawn once per process, to keep parallel test processes apart; the atomic counter separates
    // the files within one process, also between threads. Only a name is made here, no file.
    static const uint64_t seed = std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string name = "tqedf-" + std::to_string(seed) + "-" + std::to_string(counter++) + suffix;
    path_ = (std::filesystem::temp_directory_path() / name).string();
}

temp_file::temp_file(const std::vector<uint8_t>& bytes, const std::string& suffix) : temp_file(suffix)
{
    // The delegated constructor has finished by now, so if write() throws, the destructor still
    // runs and removes a partial file.
    write(bytes);
}

temp_file::~temp_file()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do. A
    // file that was never written is no error either.
    std::filesystem::remove(path_, ignored);
}

void temp_file::write(const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path_);
}

void temp_file::write_at(int64_t offset, const std::vector<uint8_t>& bytes) const
{
    // Opening for both input and output does not create a file, so an empty one is made first.
    // That same mode keeps the existing content, where output alone would truncate it.
    if (!std::filesystem::exists(path_)) write({});
    std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path_);
}

}  // namespace edf_test
