// edftool anonymize: the patient's identification gone from every byte, the start date kept,
// moved or set to the placeholder, the recording identification kept or cleared, and every byte
// after the fixed header as it was; the copy opens with our reader, BioSig and MNE.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/format/header_layout.h"
#include "interop/biosig_reader.h"
#include "interop/mne_reader.h"
#include "support/edf_builder.h"
#include "tools/tool_process.h"

namespace {

using edf_test::file_builder;
using edf_test::file_kind;

// Runs edftool anonymize on small recordings built in memory, then compares each copy with its
// original byte by byte and through several readers. identified_file builds a recording that
// carries the patient and recording texts, write_built puts it in a scratch folder, anonymize
// starts the tool, and field and padded give whole header fields to compare. One parameterised
// test goes through the four file kinds; the rest take dates, plain files, refusals and redaction.
// Each test has a folder of its own, and output names within it must be new, because the tool
// refuses a file that exists already.
const char* const patient = "MCH-0234567 F 02-MAY-1951 Haagse_Harry Ward_7_bed_3";
// The date here is the same day as the "30.12.25" the tests pass as start date, so header and text
// agree before a shift. The text shares no piece with the identifying list: it is kept by default,
// and a shared piece would still be found in the copy.
const char* const recording_field = "Startdate 30-DEC-2025 EMR-99 Dr_Jones Recorder_9000 room_12";
// What identifies the patient; none of it may be left anywhere in the copy.
const std::vector<std::string> identifying = {"MCH-0234567", "02-MAY-1951", "Haagse", "Harry", "Ward_7"};

// Returns the field at its full width, trailing spaces included, so an expected value shorter than
// the field has to go through padded first.
std::string field(const std::string& bytes, edf_fixed_field f)
{
    return bytes.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
}

// The text must not be longer than the field: the subtraction is unsigned and would wrap to a huge
// count of spaces. Comparing at full width also proves that no tail of a longer old text is left
// behind the new one.
std::string padded(const std::string& text, edf_fixed_field f) { return text + std::string(static_cast<size_t>(f.width) - text.size(), ' '); }

// Two ordinary signals at different rates, an annotation with a duration, five records.
file_builder identified_file(file_kind kind, const std::string& date, const std::string& recording)
{
    // The builder starts with one signal, reached as signal(0); the one added here becomes the
    // second, which the tool calls signal 2.
    file_builder file(kind);
    file.patient(patient).recording(recording).start(date, "16.12.16").records(5);
    edf_test::signal_fields slow;
    slow.label = "Pulse";
    slow.unit = "V";
    slow.samples_per_record = 4;
    file.add_signal(slow);
    // Plain EDF and BDF have no annotation signal, so only the plus kinds get this text. Its onset
    // of 2.5 s goes with the record of index 2, counted from 0.
    if (edf_test::is_plus(kind)) file.annotate(2, edf_test::tal("+2.5", {"Flush test"}, "0.6"));
    return file;
}

// Returns the path it wrote, so that a test can hand it straight to anonymize. An existing file of
// that name is not checked for here.
std::string write_built(const scratch_dir& dir, const std::string& name, const file_builder& file)
{
    const std::vector<uint8_t> bytes = file.bytes();
    write_file(dir.path(name), std::string(bytes.begin(), bytes.end()));
    return dir.path(name);
}

// The options go after the input and output, so a case with an empty list runs the tool with its
// defaults: the date and the recording identification are kept.
process_result anonymize(const std::string& in, const std::string& out, std::vector<std::string> options = {})
{
    std::vector<std::string> words{"anonymize", in, "-o", out};
    words.insert(words.end(), options.begin(), options.end());
    return run_edftool(words);
}

// Doubles are compared exactly, without a tolerance: the copy holds the same stored numbers and
// the same scaling, so one reader must compute identical values from both files. The ASSERT on the
// signal count guards the indexing below, but it leaves only this helper; the calling test goes
// on.
void expect_same_samples(const std::vector<std::vector<double>>& copy, const std::vector<std::vector<double>>& original,
                         const char* reader)
{
    ASSERT_EQ(copy.size(), original.size()) << reader;
    for (size_t n = 0; n < copy.size(); ++n) EXPECT_EQ(copy[n], original[n]) << reader << ", signal " << n;
}

// Carries the file kind as its parameter, so the test below runs once for each kind listed in
// INSTANTIATE_TEST_SUITE_P.
class AnonymizeKind : public ::testing::TestWithParam<file_kind> {};

// Compares in two ways: first the raw bytes, which show that nothing but the patient field
// differs, then the same file pair through edftool, BioSig and MNE, which show that the copy still
// reads as the original does.
TEST_P(AnonymizeKind, LeavesNoTraceOfThePatientAndEveryByteAfterTheFixedHeader)
{
    const file_kind kind = GetParam();
    const bool plus = edf_test::is_plus(kind);
    const std::string suffix = edf_test::is_bdf(kind) ? ".bdf" : ".edf";  // MNE goes by the name
    scratch_dir dir;
    const std::string in = write_built(dir, "in" + suffix, identified_file(kind, "30.12.25", recording_field));
    const std::string out = dir.path("out" + suffix);
    const std::string original = read_file(in);
    // Each piece must be in the original to begin with; otherwise its absence from the copy would
    // prove nothing.
    for (const std::string& piece : identifying) ASSERT_NE(original.find(piece), std::string::npos) << piece;

    process_result run = anonymize(in, out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with the text, whatever follows it.
    EXPECT_EQ(run.out.rfind("anonymized " + in + " into " + out + ": ", 0), 0u) << run.out;
    const std::string copy = read_file(out);
    ASSERT_EQ(copy.size(), original.size());
    EXPECT_TRUE(copy.compare(edf_fixed_header_bytes, std::string::npos, original, edf_fixed_header_bytes, std::string::npos) == 0)
        << "a byte after the fixed header changed";
    for (const std::string& piece : identifying) EXPECT_EQ(copy.find(piece), std::string::npos) << piece;
    // In the plus kinds the field has four parts separated by spaces, and each becomes an X of its
    // own; a plain file's field is one free text and gets a single X.
    EXPECT_EQ(field(copy, edf_field_patient), padded(plus ? "X X X X" : "X", edf_field_patient));
    EXPECT_EQ(field(copy, edf_field_recording), field(original, edf_field_recording));  // kept by default
    // This compares the bytes before the patient field and the next line those from the start date
    // on. With the recording field compared above, the patient field is the only place left where
    // the two files may differ.
    EXPECT_EQ(copy.compare(0, edf_field_patient.offset, original, 0, edf_field_patient.offset), 0);
    EXPECT_EQ(copy.compare(edf_field_start_date.offset, std::string::npos, original, edf_field_start_date.offset, std::string::npos), 0);

    // Our reader: the same signals, samples and annotations.
    process_result info = run_edftool({"info", "--json", out});
    ASSERT_EQ(info.status, 0) << info.err;
    // The header's "30.12.25" and "16.12.16" read as day, month, year and hour, minute, second;
    // the two-digit year 25 stands for 2025.
    EXPECT_EQ(nlohmann::json::parse(info.out)["start"], "2025-12-30T16:12:16");
    for (const char* command : {"annotations", "export"}) {
        std::vector<std::string> read_in{command, in}, read_out{command, out};
        // Export is told to write to standard output with "-o -", so that both commands can be
        // compared by what they print.
        if (std::string(command) == "export") {
            read_in.insert(read_in.end(), {"-o", "-"});
            read_out.insert(read_out.end(), {"-o", "-"});
        }
        process_result before = run_edftool(read_in), after = run_edftool(read_out);
        EXPECT_EQ(after.status, 0) << command << ": " << after.err;
        EXPECT_EQ(after.out, before.out) << command;
    }

    const interop::biosig_recording biosig_in = interop::biosig_read(in), biosig_out = interop::biosig_read(out);
    ASSERT_TRUE(biosig_in.opened) << biosig_in.error;
    ASSERT_TRUE(biosig_out.opened) << biosig_out.error;
    expect_same_samples(biosig_out.samples, biosig_in.samples, "BioSig");
    // Equal event lists could both be empty. In the plus kinds the annotation must really have
    // been read from the original, or the comparison below would pass without comparing a text.
    if (plus) {
        EXPECT_FALSE(biosig_in.events.empty()) << "the flush test";
    }
    ASSERT_EQ(biosig_out.events.size(), biosig_in.events.size());
    for (size_t i = 0; i < biosig_in.events.size(); ++i) {
        EXPECT_EQ(biosig_out.events[i].onset_seconds, biosig_in.events[i].onset_seconds);
        EXPECT_EQ(biosig_out.events[i].text, biosig_in.events[i].text);
    }

    const interop::mne_recording mne_in = interop::mne_read(in), mne_out = interop::mne_read(out);
    // GTEST_SKIP leaves the test at once, so the MNE part has to stay last: whatever stands after
    // this line does not run on a machine without MNE-Python. The checks above have run by then,
    // and their failures still count.
    if (!mne_in.available) GTEST_SKIP() << "MNE-Python is not installed";
    ASSERT_TRUE(mne_in.opened) << mne_in.error;
    ASSERT_TRUE(mne_out.opened) << mne_out.error;
    EXPECT_EQ(mne_out.labels, mne_in.labels);
    expect_same_samples(mne_out.samples, mne_in.samples, "MNE");
    if (plus) {
        EXPECT_FALSE(mne_in.annotations.empty()) << "the flush test";
    }
    ASSERT_EQ(mne_out.annotations.size(), mne_in.annotations.size());
    for (size_t i = 0; i < mne_in.annotations.size(); ++i) {
        EXPECT_EQ(mne_out.annotations[i].onset_seconds, mne_in.annotations[i].onset_seconds);
        EXPECT_EQ(mne_out.annotations[i].text, mne_in.annotations[i].text);
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, which is why the
// plus sign is spelled out. The return after the switch serves a value outside the four listed.
std::string kind_name(const ::testing::TestParamInfo<file_kind>& kind)
{
    switch (kind.param) {
    case file_kind::edf: return "EDF";
    case file_kind::edf_plus: return "EDFplus";
    case file_kind::bdf: return "BDF";
    case file_kind::bdf_plus: return "BDFplus";
    }
    return "unknown";
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnonymizeKind,
                         ::testing::Values(file_kind::edf_plus, file_kind::bdf_plus, file_kind::edf, file_kind::bdf), kind_name);

// One run of the tool with what it must give. The name also makes the file names, so it must
// differ between cases: a second run into the same output would be refused. The recording text is
// given without its padding, which the test adds.
struct date_case {
    const char* name;
    const char* start;                // the fixed header's start date
    std::vector<std::string> options;
    const char* date;                 // the copy's start date
    const char* recording;            // the copy's recording identification
    const char* iso_day;              // the start date info gives
};

// For each case, builds an EDF+ file whose recording text carries the same day as its header, runs
// the tool with the case's options, and checks the date in three places: the header field, the
// recording text and what info reports.
TEST(Anonymize, MovesTheStartDateOrSetsThePlaceholderAndClearsTheRecordingWhenAsked)
{
    const std::string kept = " EMR-99 Dr_Jones Recorder_9000 room_12";
    // The shifts are chosen where a calendar can go wrong. From 31 January 2026, 30 days lead over
    // a February of 28 days to 2 March; one day back from 1 March 2024 is 29 February. The
    // header's year has two digits, 85 to 99 for 1985 to 1999 and 00 to 84 for 2000 to 2084, so
    // 21551 days forward and 14973 back from 30 December 2025 reach the last and first day it can
    // hold.
    const std::vector<date_case> cases = {
        {"kept", "30.12.25", {}, "30.12.25", "Startdate 30-DEC-2025 EMR-99 Dr_Jones Recorder_9000 room_12", "2025-12-30"},
        {"year_end", "30.12.25", {"--shift-days", "3"}, "02.01.26", "Startdate 02-JAN-2026 EMR-99 Dr_Jones Recorder_9000 room_12", "2026-01-02"},
        {"back_over_year_end", "15.01.26", {"--shift-days", "-20"}, "26.12.25", "Startdate 26-DEC-2025 EMR-99 Dr_Jones Recorder_9000 room_12", "2025-12-26"},
        {"month_end", "31.01.26", {"--shift-days", "30"}, "02.03.26", "Startdate 02-MAR-2026 EMR-99 Dr_Jones Recorder_9000 room_12", "2026-03-02"},
        {"leap_day", "01.03.24", {"--shift-days", "-1"}, "29.02.24", "Startdate 29-FEB-2024 EMR-99 Dr_Jones Recorder_9000 room_12", "2024-02-29"},
        {"into_the_1990s", "30.12.25", {"--shift-days", "-10000"}, "14.08.98", "Startdate 14-AUG-1998 EMR-99 Dr_Jones Recorder_9000 room_12", "1998-08-14"},
        {"last_day_it_holds", "30.12.25", {"--shift-days", "21551"}, "31.12.84", "Startdate 31-DEC-2084 EMR-99 Dr_Jones Recorder_9000 room_12", "2084-12-31"},
        {"first_day_it_holds", "30.12.25", {"--shift-days", "-14973"}, "01.01.85", "Startdate 01-JAN-1985 EMR-99 Dr_Jones Recorder_9000 room_12", "1985-01-01"},
        {"placeholder", "30.12.25", {"--start-placeholder"}, "01.01.85", "Startdate X EMR-99 Dr_Jones Recorder_9000 room_12", "1985-01-01"},
        {"cleared", "30.12.25", {"--shift-days", "3", "--clear-recording"}, "02.01.26", "Startdate 02-JAN-2026 X X X", "2026-01-02"},
        {"placeholder_cleared", "30.12.25", {"--start-placeholder", "--clear-recording"}, "01.01.85", "Startdate X X X X", "1985-01-01"},
        {"recording_kept", "30.12.25", {"--recording-keep", "--shift-days", "-1"}, "29.12.25", "Startdate 29-DEC-2025 EMR-99 Dr_Jones Recorder_9000 room_12", "2025-12-29"},
    };
    scratch_dir dir;
    for (const date_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string start = c.start;
        const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        // Turns the header form into the form of the recording text: "15.01.26" gives day "15",
        // month 1 and so months[0], and year "26", together "Startdate 15-JAN-2026". The century
        // is fixed at 20, so a case's start date has to lie in 2000 or later, though its result
        // may lie earlier.
        const std::string startdate = "Startdate " + start.substr(0, 2) + "-" + months[std::stoi(start.substr(3, 2)) - 1] + "-20" + start.substr(6, 2);
        const std::string in = write_built(dir, std::string(c.name) + ".edf", identified_file(file_kind::edf_plus, start, startdate + kept));
        const std::string out = dir.path(std::string(c.name) + "-out.edf");
        process_result run = anonymize(in, out, c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string copy = read_file(out), original = read_file(in);
        EXPECT_EQ(field(copy, edf_field_start_date), c.date);
        EXPECT_EQ(field(copy, edf_field_recording), padded(c.recording, edf_field_recording));
        EXPECT_EQ(field(copy, edf_field_start_time), field(original, edf_field_start_time));
        // From the start time to the end of the file nothing may change, so a shift touches the
        // date and the recording text alone.
        EXPECT_EQ(copy.compare(edf_field_start_time.offset, std::string::npos, original, edf_field_start_time.offset, std::string::npos), 0);
        process_result info = run_edftool({"info", "--json", out});
        ASSERT_EQ(info.status, 0) << info.err;
        // A shift counts whole days, and the placeholder replaces only the date; the time of day
        // stays 16:12:16 in each case.
        EXPECT_EQ(nlohmann::json::parse(info.out)["start"], std::string(c.iso_day) + "T16:12:16");
    }
}

// A plain file's fields are free text: the patient's becomes "X"; the recording's stays, or
// becomes "X" too; an EDF+-style start date in it moves with the header's.
TEST(Anonymize, PlainFilesGetXForThePatientAndTheRecordingWhenAsked)
{
    scratch_dir dir;
    const std::string in = write_built(dir, "plain.edf", identified_file(file_kind::edf, "30.12.25", recording_field));
    // Three days on from 30 December 2025 is 2 January 2026, expected both in the header and in
    // the free text. The input is only read, so the second run below can start from the same file.
    process_result kept = anonymize(in, dir.path("kept.edf"), {"--shift-days", "3"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    std::string copy = read_file(dir.path("kept.edf"));
    EXPECT_EQ(field(copy, edf_field_patient), padded("X", edf_field_patient));
    EXPECT_EQ(field(copy, edf_field_recording), padded("Startdate 02-JAN-2026 EMR-99 Dr_Jones Recorder_9000 room_12", edf_field_recording));
    EXPECT_EQ(field(copy, edf_field_start_date), "02.01.26");

    process_result cleared = anonymize(in, dir.path("cleared.edf"), {"--clear-recording"});
    ASSERT_EQ(cleared.status, 0) << cleared.err;
    copy = read_file(dir.path("cleared.edf"));
    EXPECT_EQ(field(copy, edf_field_recording), padded("X", edf_field_recording));
    EXPECT_EQ(field(copy, edf_field_start_date), "30.12.25");
    // A lone X is enough for a plain file, with no "Startdate" in front: check must still accept
    // the cleared copy.
    EXPECT_EQ(run_edftool({"check", dir.path("cleared.edf")}).status, 0);
}

// Runs the tool with options or outputs it must refuse, and holds it to one line on standard
// error, nothing on standard output and an unchanged folder.
TEST(Anonymize, RefusesWhatItCannotDoAndLeavesTheFolderAsItWas)
{
    scratch_dir dir;
    const std::string in = write_built(dir, "in.edf", identified_file(file_kind::edf_plus, "30.12.25", recording_field));
    write_file(dir.path("there.edf"), "something");
    // Taken after both files are written and compared after each case. As no case may create
    // out.edf, the cases can share that name without disturbing one another.
    const std::string before = folder_state(dir.path(""));
    struct refused_case {
        std::vector<std::string> options;
        std::string output;
        // 2 for options that are wrong in themselves, 1 when the options are fine but the files
        // stand in the way.
        int status;
        const char* says;
    };
    // The first two shifts go one day past the limits that the date test accepts: 21552 where
    // 21551 still fits, and -14974 where -14973 does. In the last case --force is given, and the
    // tool must still refuse to write over its own input.
    const std::vector<refused_case> cases = {
        {{"--shift-days", "21552"}, "out.edf", 2, "to 2085-01-01, but the header's two-digit year holds 1985 to 2084 only"},
        {{"--shift-days", "-14974"}, "out.edf", 2, "to 1984-12-31, but"},
        {{"--shift-days", "3", "--start-placeholder"}, "out.edf", 2, "excludes"},
        {{"--clear-recording", "--recording-keep"}, "out.edf", 2, "excludes"},
        {{"--shift-days", "x"}, "out.edf", 2, "'x' is not a whole number"},
        {{}, "there.edf", 1, "exists already"},
        {{"--force"}, "in.edf", 1, "is the recording being read"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.says);
        process_result run = anonymize(in, dir.path(c.output), c.options);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Only a wrong option sends the user to the help text; a refusal over files does not have
        // to.
        if (c.status == 2) {
            EXPECT_NE(run.err.find("run 'edftool anonymize --help' for its options"), std::string::npos) << run.err;
        }
        EXPECT_EQ(folder_state(dir.path("")), before);
    }
}

}  // namespace

namespace {

// The name in the reserved field, a signal's label and transducer, and an annotation: found by
// place; without --redact nothing is written, with it each is overwritten letter for letter.
TEST(Anonymize, FindsThePatientInEveryOtherTextAndRedactsItWhenAsked)
{
    scratch_dir dir;
    file_builder built = identified_file(file_kind::edf_plus, "30.12.25", recording_field);
    // The reserved field keeps its "EDF+C" mark and loses the text behind it with --redact. The
    // report gives it a line of its own, so it is not among the 3 places counted.
    built.reserved("EDF+C HaagseHarry");
    // The spellings differ from the patient field on purpose of the search: lower case here, the
    // full name with its underscore in the transducer, and one part of the name in capitals in the
    // annotation. All three must be found.
    built.signal(0).label = "ECG mch-0234567";
    built.signal(0).transducer = "AgCl Haagse_Harry";
    built.annotate(1, edf_test::tal("+1.5", {"HARRY coughed"}));
    const std::string in = write_built(dir, "in.edf", built);
    const std::string before = folder_state(dir.path(""));

    // Without --redact the find is a refusal with status 1 that lists the places. No out.edf is
    // left behind, so the second run can use the same name without --force.
    process_result refused = anonymize(in, dir.path("out.edf"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(lines_of(refused.err).size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find("the patient's name or code stands in 3 places of " + in + " besides the patient field: "
                               "signal 1 'ECG mch-0234567': label; signal 1 'ECG mch-0234567': transducer; "
                               "the annotation at +1.5 s in data record 1; nothing was written: --redact"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(folder_state(dir.path("")), before);

    process_result redacted = anonymize(in, dir.path("out.edf"), {"--redact"});
    ASSERT_EQ(redacted.status, 0) << redacted.err;
    // The whole report is compared, so a change of wording in the tool has to be made here too. It
    // names the signal by its label in the original, and counts two annotations because
    // identified_file adds "Flush test" to the one added above.
    EXPECT_EQ(redacted.out, "anonymized " + in + " into " + dir.path("out.edf") +
                                ": the patient identification is \"X X X X\"; start date 2025-12-30 kept; recording identification kept\n"
                                "  the reserved field after \"EDF+C\" held text; it is now spaces\n"
                                "  the patient's name or code stood in 3 places, each now overwritten with as many X:\n"
                                "    signal 1 'ECG mch-0234567': label\n"
                                "    signal 1 'ECG mch-0234567': transducer\n"
                                "    the annotation at +1.5 s in data record 1\n"
                                "  kept as they were: the recording identification, the signal labels (but for 1 redacted), the units, "
                                "the transducers (but for 1 redacted), the prefiltering, the signals' reserved fields, the texts of the "
                                "2 annotations (but for 1 redacted), every onset, duration and sample\n");
    const std::string copy = read_file(dir.path("out.edf")), original = read_file(in);
    ASSERT_EQ(copy.size(), original.size());
    for (const char* piece : {"HaagseHarry", "Haagse", "Harry", "HARRY", "mch-0234567", "MCH-0234567"})
        EXPECT_EQ(copy.find(piece), std::string::npos) << piece;
    EXPECT_EQ(field(copy, edf_field_reserved), padded("EDF+C", edf_field_reserved));
    // The space after the last X shows that the run is exactly as long as the text it replaced: 11
    // for the code here, and 12 on the next line for the name with its underscore.
    EXPECT_NE(copy.find("ECG XXXXXXXXXXX "), std::string::npos);
    EXPECT_NE(copy.find("AgCl XXXXXXXXXXXX "), std::string::npos);
    // Letter for letter: every other byte, the samples and the onsets among them, as they were.
    size_t changed = 0;
    // Starts behind the fixed header, so the patient and reserved fields do not count. What
    // remains is 11 bytes of the label, 12 of the transducer and 5 for HARRY, 28 in all; one byte
    // more would mean that something else was touched.
    for (size_t i = edf_fixed_header_bytes; i < copy.size(); ++i) changed += copy[i] != original[i] ? 1 : 0;
    EXPECT_EQ(changed, 11u + 12u + 5u);

    process_result annotations = run_edftool({"annotations", "--csv", dir.path("out.edf")});
    ASSERT_EQ(annotations.status, 0) << annotations.err;
    // The first annotation was built without a duration, so its column stays empty. Only the name
    // is overwritten; the word after it, the onset and the other annotation stay.
    EXPECT_EQ(annotations.out, "onset,duration,text\n1.5,,XXXXX coughed\n2.5,0.6,Flush test\n");
    // Signal 2 is Pulse, in which nothing was redacted, so its export must be the same from both
    // files.
    process_result samples = run_edftool({"export", dir.path("out.edf"), "-o", "-", "--signals", "2"});
    EXPECT_EQ(samples.out, run_edftool({"export", in, "-o", "-", "--signals", "2"}).out);
}

}  // namespace
