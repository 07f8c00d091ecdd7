// edftool repair on files that other software wrote slightly off the EDF+ standard: each fault
// gets its own mend, every stored sample stays as it was, and the result opens in our reader,
// BioSig and MNE with the same values. A discontinuous file is split into continuous parts, each
// sample at its true time. A dry run writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/close_handle.h"
#include "engine/format/header_layout.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "interop/biosig_reader.h"
#include "interop/mne_reader.h"
#include "support/edf_builder.h"
#include "tools/test_files.h"
#include "tools/tool_process.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void put_fixed(std::string& bytes, edf_fixed_field field, const std::string& text)
{
    std::string padded = text;
    padded.resize(static_cast<size_t>(field.width), ' ');
    bytes.replace(static_cast<size_t>(field.offset), padded.size(), padded);
}

void put_signal(std::string& bytes, edf_signal_field field, int signals, int signal, const std::string& text)
{
    std::string padded = text;
    padded.resize(static_cast<size_t>(field.width), ' ');
    bytes.replace(static_cast<size_t>(edf_signal_field_offset(field, signals, signal)), padded.size(), padded);
}

void expect_holds(const std::string& text, const std::vector<std::string>& pieces)
{
    for (const std::string& piece : pieces) EXPECT_NE(text.find(piece), std::string::npos) << "no \"" << piece << "\" in: " << text;
}

// The values a reader gives for `records` records from `first` on, against the builder's.
void expect_values(const std::vector<double>& found, file_builder& truth, int signal, int64_t first, int64_t records,
                   const std::string& reader)
{
    const int per_record = truth.signal(signal).samples_per_record;
    const std::vector<double> wanted = truth.physical_values(signal, first * per_record, records * per_record);
    ASSERT_EQ(found.size(), wanted.size()) << reader;
    // Exact but for a physical limit rewritten to its 8 characters (a digital range mended).
    const double tolerance = 1e-6 * std::max(std::fabs(wanted.front()), 1000.0);
    int64_t wrong = 0;
    for (size_t i = 0; i < wanted.size(); ++i) wrong += std::fabs(found[i] - wanted[i]) > tolerance;
    EXPECT_EQ(wrong, 0) << reader << ": first " << found.front() << " against " << wanted.front();
}

struct opened {
    std::unique_ptr<edf_header> header = std::make_unique<edf_header>();
    bool ok = false;
    explicit opened(const std::string& path) { ok = edf_open_for_reading(path.c_str(), header.get(), edf_annotations_all) == 0; }
    ~opened()
    {
        if (ok) edf_close_handle(header->file_handle);
    }
    opened(const opened&) = delete;
    opened& operator=(const opened&) = delete;
};

// The file opens in our reader, BioSig and MNE, each with the truth's values of signal 0.
void expect_readers_agree(const std::string& path, file_builder& truth, int64_t first, int64_t records)
{
    {
        opened file(path);
        ASSERT_TRUE(file.ok) << path << ": " << int{file.header->file_kind};
        EXPECT_EQ(int64_t{file.header->record_count}, records);
        std::vector<double> values(static_cast<size_t>(records * truth.signal(0).samples_per_record));
        ASSERT_EQ(edf_get_physical_samples(file.header->file_handle, 0, static_cast<int>(values.size()), values.data()),
                  static_cast<int>(values.size()));
        expect_values(values, truth, 0, first, records, "our reader");
    }
    const interop::biosig_recording biosig = interop::biosig_read(path);
    ASSERT_TRUE(biosig.opened) << biosig.error;
    ASSERT_FALSE(biosig.samples.empty());
    expect_values(biosig.samples[0], truth, 0, first, records, "BioSig");
    const interop::mne_recording mne = interop::mne_read(path);
    if (!mne.available) return;
    ASSERT_TRUE(mne.opened) << mne.error;
    ASSERT_FALSE(mne.samples.empty());
    expect_values(mne.samples[0], truth, 0, first, records, "MNE");
}

struct mend_case {
    const char* name;
    std::function<void(file_builder&)> truth;  // the file as it should be (values, limits)
    std::function<void(std::string&, const file_builder&)> spoil;
    int64_t kept;                    // records in the repaired file
    std::vector<std::string> said;   // pieces of the report
};

class RepairMends : public ::testing::TestWithParam<bool> {};

TEST_P(RepairMends, EachFaultItsOwnMendEverySampleAsItWas)
{
    const bool bdf = GetParam();
    const std::string family = bdf ? "BDF" : "EDF";
    const std::string beyond = bdf ? "9000000" : "40000";
    const std::vector<mend_case> cases = {
        {"cut_short", [](file_builder&) {},
         [](std::string& b, const file_builder& f) { b.resize(static_cast<size_t>(f.header_bytes() + 2 * f.record_bytes() + 7)); },
         2, {"kept 2 records", "cut 7 bytes of an incomplete record", "number of data records: \"4\" -> \"2\""}},
        {"count_after_spaces", [](file_builder&) {}, [](std::string& b, const file_builder&) { put_fixed(b, edf_field_record_count, "  4"); },
         4, {"number of data records: \"  4\" -> \"4\"", "spaces"}},
        {"count_disagrees", [](file_builder&) {}, [](std::string& b, const file_builder&) { put_fixed(b, edf_field_record_count, "9"); },
         4, {"number of data records: \"9\" -> \"4\"", "holds 4 complete data records"}},
        {"decimal_comma", [](file_builder& f) { f.signal(0).physical_min = "-3.2768"; },
         [](std::string& b, const file_builder& f) { put_signal(b, edf_field_physical_min, f.signal_count(), 0, "-3,2768"); },
         4, {"signal 1 'EEG Fp1': physical minimum: \"-3,2768\" -> \"-3.2768\"", "decimal comma"}},
        {"digital_range_beyond_the_family", [&beyond](file_builder& f) { f.signal(0).digital_max = beyond; },
         [](std::string&, const file_builder&) {}, 4,
         {"signal 1 'EEG Fp1': digital maximum: \"" + beyond + "\"", "physical maximum: \"1000\" -> \"", "moves by at most"}},
        {"plus_mark_without_annotation_signal", [](file_builder& f) { f.signals({edf_test::signal_fields{}}); },
         [](std::string&, const file_builder&) {}, 4,
         {"reserved: \"" + family + "+C\" -> \"\"", "becomes plain " + family}},
        {"bytes_outside_ascii", [](file_builder&) {},
         [](std::string& b, const file_builder& f) {
             b[static_cast<size_t>(edf_signal_field_offset(edf_field_label, f.signal_count(), 0) + 6)] = static_cast<char>(0xE9);
             b[static_cast<size_t>(edf_field_patient.offset + 1)] = '\x01';
         },
         4, {"signal 1 'EEG Fp\\xE9': label: \"EEG Fp\\xE9\" -> \"EEG Fpe\"", "patient identification: \"X\\x01F", "printable"}},
    };
    for (const mend_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        file_builder truth(bdf ? file_kind::bdf_plus : file_kind::edf_plus);
        truth.records(4);
        c.truth(truth);
        std::string bytes = as_text(truth.bytes());
        c.spoil(bytes, truth);
        const std::string suffix = bdf ? ".bdf" : ".edf";
        const std::string in = dir.path("in" + suffix), out = dir.path("out" + suffix);
        write_file(in, bytes);

        process_result dry = run_edftool({"repair", "--dry-run", in, "-o", out});
        ASSERT_EQ(dry.status, 0) << dry.err;
        expect_holds(dry.out, c.said);
        expect_holds(dry.out, {"would recover", "dry run: nothing was written"});
        EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"in" + suffix});

        process_result repaired = run_edftool({"repair", in, "-o", out});
        ASSERT_EQ(repaired.status, 0) << repaired.err;
        expect_holds(repaired.out, c.said);
        EXPECT_EQ(read_file(in), bytes);
        expect_readers_agree(out, truth, 0, c.kept);

        process_result check = run_edftool({"check", in});
        expect_holds(check.out, {"'edftool repair " + in + "' can mend it"});
    }
}

// A digital range beyond the family's whose samples do not all lie in the range a mend would give
// it, and physical limits that are equal, have no safe mend: refused, and nothing is written.
TEST_P(RepairMends, RefusesWhatNoMendKeepsAndWritesNothing)
{
    const bool bdf = GetParam();
    struct refusal {
        const char* name;
        std::function<void(file_builder&)> build;
        std::vector<std::string> said;
    };
    const std::vector<refusal> cases = {
        {"samples_below_the_range", [bdf](file_builder& f) {
             f.signal(0).digital_min = "0";
             f.signal(0).digital_max = bdf ? "9000000" : "40000";
         }, {"samples lie outside 0..", "you could decide which digital range"}},
        {"equal_physical_limits", [](file_builder& f) { f.signal(0).physical_max = "-1000"; },
         {"physical maximum", "you could decide the signal's physical limits"}},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        file_builder file(bdf ? file_kind::bdf_plus : file_kind::edf_plus);
        c.build(file);
        const std::string in = dir.path("in.edf");
        write_file(in, as_text(file.bytes()));
        for (const std::vector<std::string>& options : {std::vector<std::string>{"-o", dir.path("out.edf")}, std::vector<std::string>{}}) {
            std::vector<std::string> arguments{"repair", in};
            arguments.insert(arguments.end(), options.begin(), options.end());
            process_result repaired = run_edftool(arguments);
            EXPECT_EQ(repaired.status, 1);
            expect_holds(repaired.err, c.said);
            expect_holds(repaired.err, {"left untouched"});
            EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"in.edf"});
        }
        process_result check = run_edftool({"check", in});
        expect_holds(check.out, {"edftool repair cannot mend it: you could decide"});
    }
}

// Records 2 and 3 begin 5 s after record 1 ends: a discontinuous EDF+D file, or a gap in the time
// stamps of an EDF+C file. Each run becomes a continuous file whose start is its first record's
// time stamp, with the annotations that fall in it, counted from that start.
TEST_P(RepairMends, SplitsEachRunIntoAContinuousFileEverySampleAtItsTime)
{
    const bool bdf = GetParam();
    const std::string plus = bdf ? "BDF+" : "EDF+";
    for (const char* mark : {"D", "C"}) {
        SCOPED_TRACE(mark);
        scratch_dir dir;
        file_builder file(bdf ? file_kind::bdf_plus : file_kind::edf_plus);
        file.records(4).start("31.12.24", "23.59.58").recording("Startdate 31-DEC-2024 X X X").reserved(plus + mark);
        file.annotate(0, edf_test::tal("+0.5", {"Lights off"}));
        file.annotation_bytes(2, std::string("+7\x14\x14", 4) + std::string(1, '\0') + edf_test::tal("+7.25", {"Arousal"}, "1.5"));
        file.annotation_bytes(3, std::string("+8\x14\x14", 4));
        const std::string suffix = bdf ? ".bdf" : ".edf";
        const std::string in = dir.path("night" + suffix);
        write_file(in, as_text(file.bytes()));

        process_result check = run_edftool({"check", in});
        expect_holds(check.out, {"can split it into 2 continuous files", "starting at 0 s, 7 s"});
        if (std::string(mark) == "D") {
            process_result info = run_edftool({"info", in});
            ASSERT_EQ(info.status, 0) << info.err;
            expect_holds(info.out, {"2 runs of adjacent data records", "gap before/s"});
            EXPECT_TRUE(std::regex_search(info.out, std::regex(R"(\n  2\.\.3 +7 +2 +5\n)"))) << info.out;
            const nlohmann::json described = nlohmann::json::parse(run_edftool({"info", "--json", in}).out);
            EXPECT_EQ(described["discontinuous"], true);
            EXPECT_EQ(described["runs"][1]["start_seconds"], 7.0);
        }

        process_result repaired = run_edftool({"repair", in, "-o", dir.path("part" + suffix), "--json"});
        ASSERT_EQ(repaired.status, 0) << repaired.err;
        const nlohmann::json report = nlohmann::json::parse(repaired.out);
        ASSERT_EQ(report["outputs"].size(), 2u) << repaired.out;
        EXPECT_EQ(report["outputs"][1]["path"], dir.path("part-2" + suffix));
        EXPECT_EQ(report["outputs"][1]["first_record"], 2);
        EXPECT_EQ(report["outputs"][1]["start_seconds"], 7.0);
        if (std::string(mark) == "C") {
            EXPECT_EQ(report["changes"][0]["field"], "time-keeping onset") << repaired.out;
        }

        struct part {
            std::string path;
            int64_t first;
            const char* date;
            const char* time;
            int64_t onset_ticks;
            const char* text;
        };
        // 23:59:58 plus 7 s is 00:00:05 of the next day, and of the next year.
        for (const part& p : {part{dir.path("part-1" + suffix), 0, "31.12.24", "23.59.58", 5000000, "Lights off"},
                              part{dir.path("part-2" + suffix), 2, "01.01.25", "00.00.05", 2500000, "Arousal"}}) {
            SCOPED_TRACE(p.path);
            expect_readers_agree(p.path, file, p.first, 2);
            const std::string bytes = read_file(p.path);
            EXPECT_EQ(bytes.substr(static_cast<size_t>(edf_field_start_date.offset), 16), std::string(p.date) + p.time);
            EXPECT_EQ(bytes.substr(static_cast<size_t>(edf_field_reserved.offset), 5), plus + "C");
            opened read(p.path);
            ASSERT_TRUE(read.ok);
            ASSERT_EQ(int64_t{read.header->annotation_count}, 1);
            edf_annotation annotation{};
            ASSERT_EQ(edf_fetch_annotation(read.header->file_handle, 0, &annotation), 0);
            EXPECT_EQ(annotation.onset_ticks, p.onset_ticks);
            EXPECT_STREQ(annotation.description, p.text);
        }
        EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"night" + suffix, "part-1" + suffix, "part-2" + suffix}));
    }
}

// BioSig's EDF writer marks its file EDF+C without an annotation signal: repair makes it the plain
// EDF file it is, and our reader then gives the values BioSig wrote.
TEST(RepairPeerFile, BioSigsEdfOutputBecomesPlainEdfWithItsValues)
{
    scratch_dir dir;
    record_demo(dir.path("ours.edf"), {"--seconds", "3", "--channels", "2"});
    process_result converted = run_program(SAVE2GDF_PATH, {"-f=EDF", dir.path("ours.edf"), dir.path("biosig.edf")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    process_result repaired = run_edftool({"repair", dir.path("biosig.edf"), "-o", dir.path("plain.edf")});
    ASSERT_EQ(repaired.status, 0) << repaired.err;
    expect_holds(repaired.out, {"reserved: \"EDF+C", "becomes plain EDF"});
    const interop::biosig_recording written = interop::biosig_read(dir.path("biosig.edf"));
    ASSERT_TRUE(written.opened) << written.error;
    opened file(dir.path("plain.edf"));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(int{file.header->file_kind}, 0);  // plain EDF
    ASSERT_EQ(static_cast<size_t>(file.header->signal_count), written.samples.size());
    for (int s = 0; s < file.header->signal_count; ++s) {
        std::vector<double> values(written.samples[static_cast<size_t>(s)].size());
        ASSERT_EQ(edf_get_physical_samples(file.header->file_handle, s, static_cast<int>(values.size()), values.data()),
                  static_cast<int>(values.size()));
        const std::vector<double>& wanted = written.samples[static_cast<size_t>(s)];
        int64_t wrong = 0;  // the two readers may round the scale's last bit apart
        for (size_t i = 0; i < wanted.size(); ++i) wrong += std::fabs(values[i] - wanted[i]) > 1e-9 * std::max(1.0, std::fabs(wanted[i]));
        EXPECT_EQ(wrong, 0) << "signal " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Family, RepairMends, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& family) { return family.param ? "BDF" : "EDF"; });

}  // namespace
