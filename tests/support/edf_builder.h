// A small builder of EDF, EDF+, BDF and BDF+ files for the engine, interface and tool tests, fuzz
// seeds and benchmarks. It writes every byte itself, never through the library, so that what the
// reader makes of a file is judged against bytes the writer did not make. Its defaults make a
// valid file; a case states only what it changes. Portable C++17.
//
//   edf_test::file_builder file(edf_test::file_kind::bdf_plus);
//   file.records(3).annotate(1, edf_test::tal("+1.5", {"Stim"}, "2"));
//   edf_test::temp_file path(file.bytes());
//
// Defaults: start 17.04.24 14.30.00; EDF+/BDF+ identification "X F 04-JUL-1960 Jane_Doe" and
// "Startdate 17-APR-2024 X X X"; 3 data records of 1 s; one ordinary signal "EEG Fp1" of
// 10 samples per record, physical -1000..1000 uV over the family's full digital range; EDF+ and
// BDF+ add an annotation signal of 30 samples after it, whose records hold their time-keeping
// TAL ("+0", "+1", ...) followed by what annotate() added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/format/header_layout.h"

namespace edf_test {

enum class file_kind { edf, edf_plus, bdf, bdf_plus };

bool is_bdf(file_kind kind);
bool is_plus(file_kind kind);

// One signal header. Texts are written as they stand, space-padded (and cut) to their fields.
struct signal_fields {
    std::string label = "EEG Fp1";
    std::string transducer = "AgAgCl electrode";
    std::string unit = "uV";
    std::string physical_min = "-1000";
    std::string physical_max = "1000";
    std::string digital_min;  // empty: the family's lowest sample value
    std::string digital_max;  // empty: the family's highest sample value
    std::string prefiltering = "HP:0.1Hz LP:75Hz";
    int samples_per_record = 10;
    std::string reserved;
    bool annotation = false;  // the record bytes of this signal hold TALs instead of samples
};

// An annotation signal for this kind: its label, blank transducer and prefiltering.
signal_fields annotation_signal(file_kind kind, int samples_per_record = 30);

class file_builder {
public:
    explicit file_builder(file_kind kind = file_kind::edf_plus);

    file_builder& patient(std::string text);
    file_builder& recording(std::string text);
    file_builder& start(std::string date, std::string time);  // "dd.mm.yy", "hh.mm.ss"
    file_builder& records(int64_t count);
    // Written as seconds (at most 8 characters); each record's time-keeping onset follows it.
    file_builder& duration(int64_t ticks);
    file_builder& start_fraction(int64_t ticks);  // time-keeping onset of the first record
    file_builder& reserved(std::string text);     // default "EDF+C"/"BDF+C" for + kinds, else empty

    // The signal list, in file order; the annotation signal of the + kinds is one of them.
    file_builder& signals(std::vector<signal_fields> list);
    file_builder& add_signal(signal_fields fields);
    signal_fields& signal(int index);
    int signal_count() const { return static_cast<int>(signals_.size()); }
    // An annotation signal for this kind: its label, blank transducer and prefiltering.
    signal_fields annotation_signal(int samples_per_record = 30) const;

    // Digital value of sample k (counted over the whole file) of file signal `index`.
    file_builder& samples(int index, std::function<int32_t(int64_t)> digital);
    int32_t digital(int index, int64_t k) const;
    // The physical value the reader should return for a digital value of signal `index`.
    double physical(int index, int32_t digital) const;
    // The physical values the reader should return for samples `from` to from + count - 1 of
    // file signal `index`.
    std::vector<double> physical_values(int index, int64_t from, int64_t count) const;

    // TALs appended after the time-keeping TAL (annotation signal 0) or alone (signal 1, 2...).
    file_builder& annotate(int64_t record, std::string tals, int annotation_signal = 0);
    // The whole content of an annotation signal in one record, zero-filled to its size.
    file_builder& annotation_bytes(int64_t record, std::string bytes, int annotation_signal = 0);

    file_kind kind() const { return kind_; }
    int bytes_per_sample() const { return is_bdf(kind_) ? 3 : 2; }
    int32_t digital_low() const;
    int32_t digital_high() const;
    int64_t record_count() const { return records_; }
    int header_bytes() const { return 256 * (signal_count() + 1); }
    int64_t record_bytes() const;

    std::vector<uint8_t> header() const;
    std::vector<uint8_t> record(int64_t index) const;
    std::vector<uint8_t> bytes() const;  // header and every record

private:
    int file_index_of_annotation_signal(int annotation_signal) const;
    std::string annotation_content(int64_t record, int signal) const;

    file_kind kind_;
    std::string patient_;
    std::string recording_;
    std::string date_ = "17.04.24";
    std::string time_ = "14.30.00";
    int64_t records_ = 3;
    int64_t duration_ = 10000000;
    int64_t start_fraction_ = 0;
    std::string reserved_;
    std::vector<signal_fields> signals_;
    std::vector<std::function<int32_t(int64_t)>> digital_;
    struct annotation_text {
        int64_t record;
        int annotation_signal;
        std::string bytes;
        bool replaces;
    };
    std::vector<annotation_text> annotations_;
};

// One TAL: onset, optional duration, texts, as the bytes of an annotation signal.
// tal("+5.5", {"Stim"}, "2") gives "+5.5" 0x15 "2" 0x14 "Stim" 0x14 0x00.
std::string tal(const std::string& onset, const std::vector<std::string>& texts,
                const std::string& duration = "");
// Ticks as an onset text: +17, +0.5, -0.0000001.
std::string onset_text(int64_t ticks);

// Overwrites a field of rendered bytes with `text`, space-padded to its width.
void put_field(std::vector<uint8_t>& bytes, edf_fixed_field field, const std::string& text);
void put_signal_field(std::vector<uint8_t>& bytes, edf_signal_field field, int signal_count,
                      int signal, const std::string& text);

// A file of its own in the temporary directory, removed when the object goes, even when a test
// fails. Paths are unique across processes.
class temp_file {
public:
    explicit temp_file(const std::string& suffix = ".edf");
    explicit temp_file(const std::vector<uint8_t>& bytes, const std::string& suffix = ".edf");
    temp_file(const temp_file&) = delete;
    temp_file& operator=(const temp_file&) = delete;
    ~temp_file();

    const std::string& path() const { return path_; }
    const char* c_str() const { return path_.c_str(); }
    void write(const std::vector<uint8_t>& bytes) const;  // replaces the content
    // Writes at `offset` without touching the rest; beyond the end the gap stays a hole.
    void write_at(int64_t offset, const std::vector<uint8_t>& bytes) const;

private:
    std::string path_;
};

}  // namespace edf_test
