// Writes the seed corpus of every fuzz target into DIRECTORY/<target>/: valid files of the four
// types made by the test builder (several signals, annotations, near-misses) for the readers,
// interrupted recordings for the repair walk, and programs of calls to the exports for the writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/write_program.h"
#include "support/edf_builder.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;
using edf_test::tal;

void save(const std::string& directory, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(directory);
    std::ofstream out(directory + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const file_kind kinds[] = {file_kind::edf, file_kind::edf_plus, file_kind::bdf, file_kind::bdf_plus};
const char* const kind_names[] = {"edf", "edf_plus", "bdf", "bdf_plus"};

file_builder small(file_kind kind)
{
    file_builder builder(kind);
    builder.signal(0).samples_per_record = 4;
    if (edf_test::is_plus(kind)) builder.signal(1).samples_per_record = 16;
    return builder.records(2);
}

file_builder several(file_kind kind)
{
    file_builder builder = small(kind);
    edf_test::signal_fields second;
    second.label = "ECG";
    second.samples_per_record = 3;
    second.physical_min = "100";
    second.physical_max = "-100.5";
    builder.add_signal(second);
    if (edf_test::is_plus(kind)) {
        builder.add_signal(builder.annotation_signal(12));
        builder.annotate(0, tal("+0.5", {"Stim", "x"}, "1.5"));
        builder.annotate(1, tal("+1.25", {"Recording ends"}), 1);
    }
    return builder;
}

// The reader's seeds: the four types, small and with several signals, and a few near-misses.
void reader_seeds(const std::string& dir)
{
    for (int i = 0; i < 4; ++i) {
        save(dir, std::string(kind_names[i]) + "_small", small(kinds[i]).bytes());
        save(dir, std::string(kind_names[i]) + "_several", several(kinds[i]).bytes());
    }
    file_builder fraction = small(file_kind::edf_plus);
    fraction.start_fraction(1234567).duration(5000000);
    save(dir, "edf_plus_fraction", fraction.bytes());
    file_builder only = small(file_kind::bdf_plus);
    only.signals({only.annotation_signal(20)}).duration(0);
    save(dir, "bdf_plus_annotations_only", only.bytes());
    std::vector<uint8_t> cut = small(file_kind::edf).bytes();
    cut.pop_back();
    save(dir, "edf_cut", cut);

    // "Recording ends" with more behind it in the same record, which mode 1 does not read.
    file_builder ends = small(file_kind::edf_plus);
    ends.signal(1).samples_per_record = 40;
    ends.annotate(0, tal("+0.9", {"Recording ends"}) + tal("+0.95", {"More"}, "0.05"));
    save(dir, "edf_plus_recording_ends", ends.bytes());

    // The annotation signal first, then two ordinary signals at different rates.
    file_builder first(file_kind::bdf_plus);
    edf_test::signal_fields slow;
    slow.label = "Resp";
    slow.samples_per_record = 1;
    first.signals({first.annotation_signal(10), edf_test::signal_fields{}, slow}).records(4);
    first.annotate(2, tal("+2.0000001", {"Lights off"}));
    save(dir, "bdf_plus_annotations_first", first.bytes());

    // Records of half a second, a start time and date near their limits, an odd patient field.
    file_builder edges(file_kind::edf_plus);
    edges.start("31.12.84", "23.59.59").duration(5000000).records(3);
    edges.patient("MCH-0234567 M 02-MAY-1951 Haagse_Harry").recording("Startdate 31-DEC-2084 EMG561 BK/JOP Sony.");
    save(dir, "edf_plus_edges", edges.bytes());

    // Identification fields that break one rule each of the EDF+ subfields.
    struct identification {
        const char* name;
        const char* patient;
        const char* recording;
    };
    const identification near_misses[] = {
        {"no_patient_code", " M 02-MAY-1951 Haagse_Harry", nullptr},
        {"long_patient_code", "MCH-0234567890123456789012345678901234567890123456789012345678901234 M 02-MAY-1951 H", nullptr},
        {"patient_sex", "MCH-0234567 Q 02-MAY-1951 Haagse_Harry", nullptr},
        {"patient_birthdate", "MCH-0234567 M 02-MAI-1951 Haagse_Harry", nullptr},
        {"patient_no_name_after_date", "MCH-0234567 M 02-MAY-1951  Haagse_Harry", nullptr},
        {"patient_no_name_after_x", "MCH-0234567 F X", nullptr},
        {"recording_startdate", nullptr, "Start date 31-DEC-1984 EMG561 BK/JOP Sony."},
        {"recording_start_date", nullptr, "Startdate 31-DEZ-1984 EMG561 BK/JOP Sony."},
        {"recording_no_subfield_after_x", nullptr, "Startdate X  EMG561 BK/JOP Sony."},
        {"recording_double_space", nullptr, "Startdate 31-DEC-1984 EMG561  BK/JOP Sony."},
        {"recording_two_subfields", nullptr, "Startdate 31-DEC-1984 EMG561 BK/JOP"},
        {"recording_other_date", nullptr, "Startdate 30-DEC-1984 EMG561 BK/JOP Sony."},
        {"recording_before_1970", nullptr, "Startdate 31-DEC-1884 EMG561 BK/JOP Sony."},
    };
    for (const identification& c : near_misses) {
        file_builder builder = small(file_kind::edf_plus);
        builder.start("31.12.84", "23.59.59");
        if (c.patient != nullptr) builder.patient(c.patient);
        builder.recording(c.recording != nullptr ? c.recording : "Startdate 31-DEC-1984 X X X");
        save(dir, std::string("edf_plus_identification_") + c.name, builder.bytes());
    }
}

// The fitted reader's seeds: those of the reader, and headers whose records the fitting supplies,
// among them records larger than the record window.
void fitted_seeds(const std::string& dir)
{
    reader_seeds(dir);
    file_builder large(file_kind::edf);
    large.signal(0).samples_per_record = 140000;
    large.records(2);
    save(dir, "edf_records_beyond_window", large.header());
    file_builder many(file_kind::bdf);
    many.signal(0).samples_per_record = 7;
    many.records(5000);
    save(dir, "bdf_many_records", many.header());
}

// A recording stopped before its close: the count "-1" and the last record cut.
std::vector<uint8_t> interrupted(const file_builder& builder, size_t cut)
{
    std::vector<uint8_t> bytes = builder.bytes();
    edf_test::put_field(bytes, edf_field_record_count, "-1");
    bytes.resize(bytes.size() - cut);
    return bytes;
}

void repair_seeds(const std::string& dir)
{
    for (int i = 0; i < 4; ++i) {
        file_builder builder = several(kinds[i]);
        builder.records(4);
        save(dir, std::string(kind_names[i]) + "_interrupted", interrupted(builder, 5));
    }
    file_builder whole = small(file_kind::edf_plus).records(3);
    save(dir, "edf_plus_stopped_between_records", interrupted(whole, 0));
    save(dir, "edf_plus_opens", whole.bytes());

    // Record 2's time stamp out of sequence: the walk keeps records 0 and 1.
    file_builder broken = small(file_kind::bdf_plus).records(5);
    broken.annotation_bytes(2, tal("+7", {""}));
    save(dir, "bdf_plus_broken_time_stamp", interrupted(broken, 11));

    // A discontinuous file of two runs (records 2 and 3 five seconds late, one with an annotation),
    // and the same gap in a file marked continuous: both split.
    for (const char* mark : {"EDF+D", "EDF+C"}) {
        file_builder gapped = small(file_kind::edf_plus).records(4).reserved(mark);
        gapped.annotation_bytes(2, tal("+7", {""}) + tal("+7.5", {"Stim"}, "1"));
        gapped.annotation_bytes(3, tal("+8", {""}));
        save(dir, std::string("edf_plus_gap_marked_") + mark[4], gapped.bytes());
    }

    // A header other software wrote: the count after spaces, a decimal comma, a byte beyond ASCII,
    // a digital maximum beyond the family's, and the file cut inside its last record.
    file_builder peer = small(file_kind::bdf_plus).records(3);
    peer.signal(0).physical_min = "-3.5";
    peer.signal(0).digital_max = "9000000";
    std::vector<uint8_t> off = peer.bytes();
    edf_test::put_field(off, edf_field_record_count, "  3");
    edf_test::put_signal_field(off, edf_field_physical_min, peer.signal_count(), 0, "-3,5");
    off[edf_field_patient.offset + 17] = 0xE9;  // inside the name
    off.resize(off.size() - 3);
    save(dir, "bdf_plus_written_off_the_standard", off);

    // A plain file marked EDF+ without an annotation signal.
    file_builder marked = small(file_kind::edf_plus).records(2);
    marked.signals({edf_test::signal_fields{}});
    save(dir, "edf_marked_plus_without_annotations", marked.bytes());

    std::vector<uint8_t> header_only = small(file_kind::edf_plus).header();
    edf_test::put_field(header_only, edf_field_record_count, "-1");
    save(dir, "edf_plus_header_only", header_only);
    save(dir, "empty", {});
}

using write_program::builder;

builder::channel channel(uint8_t rate, uint8_t resolution = 0, bool enabled = true)
{
    return builder::channel{enabled, rate, resolution};
}

// Programs for the writer: recordings as hosts make them, and the calls around them.
void write_seeds(const std::string& dir)
{
    using namespace write_program;
    // One pressure channel at 250 Hz: three records and a bit, two annotations.
    save(dir, "one_channel",
         builder()
             .open(false, {channel(0)})
             .frames(frames_records, 5, values_ramp, 17)
             .annotation(time_small, 1500, time_small, 250, "Flush")
             .annotation(time_half, 7, time_negative, 1, "Half unit")
             .close()
             .bytes());
    // The demo host's six channels at 250 Hz, as BDF+, in blocks that do not divide a record.
    save(dir, "six_channels_bdf",
         builder()
             .open(true, {channel(0), channel(0, 3), channel(0, 0), channel(0, 1), channel(0, 2), channel(0, 2)})
             .frames(frames_any, 777, values_noise, 5, 7)
             .frames(frames_few, 13, values_extremes, 0)
             .frames(frames_to_record, 0, values_ramp, 1)
             .annotation(time_seconds, 12, time_negative, 1, "Ectopic beat (PVC)")
             .close()
             .bytes());
    // Channels slower than channel 0, one disabled, one at a third of its rate.
    save(dir, "slower_channels",
         builder()
             .open(false, {channel(1), channel(0), channel(3), channel(0, 0, false), channel(130)})
             .frames(frames_depth, 0, values_from_input, 3)
             .frames(frames_depth_more, 0, values_extremes, 2)
             .frames(frames_depth_less, 0, values_noise, 9)
             .close()
             .bytes());
    // A second recording replaces the first, which is ended by its own handle later.
    save(dir, "replaced_recording",
         builder()
             .open(false, {channel(0)})
             .frames(frames_depth, 0, values_ramp, 4)
             .open(true, {channel(6), channel(200)})
             .frames(frames_records, 1, values_noise, 8)
             .annotation(time_small, 20, time_small, 0, "on the first")
             .close(2)
             .close()
             .bytes());
    // No record completed: the close makes a record for each annotation.
    save(dir, "annotations_only",
         builder()
             .open(false, {channel(2), channel(2)})
             .frames(frames_few, 3, values_ramp, 1)
             .annotation(time_small, 0, time_small, 0, "Start")
             .annotation(time_seconds, 30, time_negative, 0, std::string("ctrl\x14\x15\x01 and \xe9 bytes"))
             .annotation(time_tiny, 0, time_tiny, 2, "0123456789012345678901234567890123456789 cut here")
             .close()
             .bytes());
    // More annotations than records.
    builder many;
    many.open(false, {channel(10)}).frames(frames_records, 0, values_ramp, 1);
    for (uint32_t i = 0; i < 9; ++i) many.annotation(time_small, i * 100, time_small, i, "event " + std::to_string(i));
    save(dir, "more_annotations_than_records", many.close().bytes());
    // Set-ups the exports refuse, then one they take; the path of the running recording again.
    save(dir, "refused_setups",
         builder()
             .open(false, {channel(25)})
             .open(false, {channel(0, 10)})
             .open(true, {channel(0, 8)})
             .open(false, {channel(3), channel(1)})
             .open(false, {channel(7)})
             .open(false, {channel(7)}, true)
             .probe()
             .frames(frames_depth, 0, values_ramp, 1)
             .close()
             .bytes());
    // One record and long annotations: the packing reaches the last slot and drops the rest.
    builder crowded;
    crowded.open(true, {channel(9)}).frames(frames_depth, 0, values_ramp, 2);
    for (uint32_t i = 0; i < 6; ++i) {
        crowded.annotation(time_large, 7 + i, time_large, 3 * i, "a long annotation text of forty bytes.." + std::to_string(i));
    }
    save(dir, "slots_run_out", crowded.close().bytes());
    // 4096 and 512 Hz read together: the slow signal runs ahead by more records than the window
    // holds, and reads through spans of whole records.
    builder apart;
    apart.open(false, {channel(19), channel(135)}, false, 80);
    for (int i = 0; i < 11; ++i) apart.frames(frames_records, 0, values_ramp, 5);
    save(dir, "mixed_rates_apart", apart.close().bytes());
    // Faults under the stream: a record's write fails, a write of the close is torn, the file
    // stops at a sync of the close or at the header, the record count fails (then a recording
    // that no fault meets).
    struct fault_seed {
        const char* name;
        uint16_t call;
        uint8_t kind;  // 0 fails, 1 torn, 2 stops
    };
    for (const fault_seed& f : {fault_seed{"fault_fails_a_record", 3, 0}, fault_seed{"fault_torn_in_the_close", 7, 1},
                                fault_seed{"fault_stops_the_close", 6, 2}, fault_seed{"fault_stops_the_header", 1, 2}}) {
        builder faulty;
        faulty.open(false, {channel(9), channel(130)}, false, 36, f.call, f.kind)
            .frames(frames_records, 2, values_noise, 11);
        for (uint32_t i = 0; i < 5; ++i) faulty.annotation(time_small, 400 * i, time_negative, 1, "mark " + std::to_string(i));
        save(dir, f.name, faulty.close().bytes());
    }
    save(dir, "fault_fails_the_record_count",
         builder()
             .open(true, {channel(6)}, false, 36, 5, 0)
             .frames(frames_depth, 0, values_ramp, 1)
             .close()
             .open(false, {channel(6)})
             .frames(frames_records, 0, values_extremes, 3)
             .annotation(time_seconds, 1, time_small, 500, "second")
             .close()
             .bytes());
    // Forty channels at 1000 Hz: the record duration is halved.
    std::vector<builder::channel> forty(40, channel(1));
    save(dir, "forty_channels_halved",
         builder().open(false, forty).frames(frames_records, 0, values_noise, 3).close().bytes());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    reader_seeds(dir + "/read");
    fitted_seeds(dir + "/read_fitted");
    repair_seeds(dir + "/repair");
    write_seeds(dir + "/write");
    return 0;
}
