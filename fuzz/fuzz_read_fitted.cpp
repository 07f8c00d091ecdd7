// libFuzzer target: the input fitted to the size its header declares (fitted_input.h), opened
// with each annotation mode through the engine and once through the exports. Every sample is
// checked against the data records decoded here from the bytes in memory, read whole, in odd
// blocks taking the signals in turn, all at once into frames, and as the host's interleaved frames; the
// annotations of each mode against a reading of the annotation signals apart from the engine
// (reference_annotations.h), and the exports against the engine. A disagreement is a finding. Also linked without libFuzzer (replay_main.cpp) to rerun kept inputs under ctest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/format/sample_format.h"
#include "engine/format/seconds_text.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/diagnostic.h"
#include "engine/read/frames.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"
#include "fuzz/finding.h"
#include "fuzz/fitted_input.h"
#include "fuzz/reference_annotations.h"
#include "fuzz/scratch_folder.h"
#include "tqedf.h"

namespace {

// Large enough for records beyond the 256 KiB record window, small enough to stay fast.
constexpr size_t largest_file = size_t{1} << 20;

// Compares bits, not numbers: equal NaNs match, while 0.0 and -0.0 differ. A count of 0 returns
// early because the pointers of empty vectors may be null, which memcmp must not be given.
bool same_values(const double* a, const double* b, size_t count)
{
    return count == 0 || std::memcmp(a, b, count * sizeof(double)) == 0;
}

// Every sample of every public signal, decoded from the file's bytes with the engine's placement
// and scale of each signal.
struct reference {
    // signals[k][i] is sample i of public signal k, counted through all data records without a
    // break.
    std::vector<std::vector<double>> signals;
};

// Needs the handle still open. The layout the engine holds is first checked against the file's
// size, since the decoding loop below then indexes the bytes by that layout without further bounds
// checks.
reference decode_reference(const std::vector<uint8_t>& file_bytes, int handle)
{
    const edf_file* file = edf_reader_at(handle);
    FUZZ_EXPECT(file != nullptr, "an open handle %d has no reader record", handle);
    const int b = edf_bytes_per_sample(*file);
    // 256 bytes for the file and 256 for each signal, annotation signals included: 3 signals give
    // 1024.
    FUZZ_EXPECT(file->header_bytes == 256 * (file->signal_count + 1), "header of %d bytes for %d signals",
                file->header_bytes, file->signal_count);
    // Signals must be packed in header order without gaps, each starting at the sum of the sizes
    // before it. With two-byte samples, signals of 100 and 57 samples stand at 0 and 200, and the
    // record takes 314 bytes.
    int64_t record_bytes = 0;
    for (int i = 0; i < file->signal_count; ++i) {
        FUZZ_EXPECT(file->signals[i].record_position == record_bytes, "signal %d placed at %d, not %lld", i,
                    file->signals[i].record_position, static_cast<long long>(record_bytes));
        record_bytes += int64_t{file->signals[i].samples_per_record} * b;
    }
    FUZZ_EXPECT(record_bytes == file->record_bytes, "records of %d bytes, the signals need %lld", file->record_bytes,
                static_cast<long long>(record_bytes));
    // An exact match, not just a minimum: it keeps every read below inside the vector and also
    // reports bytes left over behind the last record.
    FUZZ_EXPECT(static_cast<int64_t>(file_bytes.size()) == file->header_bytes + file->record_count * record_bytes,
                "a file of %zu bytes opened for %lld records", file_bytes.size(),
                static_cast<long long>(file->record_count));

    reference out;
    const int public_count = file->signal_count - file->annotation_signal_count;
    for (int k = 0; k < public_count; ++k) {
        // Public numbers skip the annotation signals, which may stand between the others, so
        // data_signals translates k into an index among all signals of the header.
        const edf_signal& s = file->signals[file->data_signals[k]];
        FUZZ_EXPECT(s.is_annotation == 0, "public signal %d is an annotation signal", k);
        std::vector<double> values;
        values.reserve(static_cast<size_t>(s.samples_per_record * file->record_count));
        for (int64_t r = 0; r < file->record_count; ++r) {
            const uint8_t* at = file_bytes.data() + file->header_bytes + r * record_bytes + s.record_position;
            for (int i = 0; i < s.samples_per_record; ++i, at += b) {
                int32_t d = at[0] | at[1] << 8;
                if (b == 3) {
                    d |= at[2] << 16;
                    // Extends the sign of 24 bits: flipping the top bit and subtracting it again
                    // maps 0xFFFFFF to 0x7FFFFF - 0x800000 = -1 and leaves 0x000001 at 1.
                    d = (d ^ 0x800000) - 0x800000;
                } else {
                    // The same for 16 bits: 0x8000 becomes 0 - 32768 = -32768, and 0x7FFF becomes
                    // 65535 - 32768 = 32767.
                    d = (d ^ 0x8000) - 0x8000;
                }
                // The offset is added before scaling. The results are compared bit for bit with
                // the engine's, so a rearranged formula that rounds differently would turn up as a
                // finding.
                values.push_back((d + s.value_offset) * s.value_scale);
            }
        }
        out.signals.push_back(std::move(values));
    }
    return out;
}

// Each signal in one call for all of it, then the calls at the end and past it.
void read_whole(int handle, const reference& ref)
{
    for (size_t k = 0; k < ref.signals.size(); ++k) {
        const std::vector<double>& want = ref.signals[k];
        // One place more than the signal has samples, so the call below asks for one too many and
        // must come back short with the exact count.
        std::vector<double> got(want.size() + 1);
        const int signal = static_cast<int>(k);
        // Neither this call nor the refused one after it may move the signal's read position,
        // because the full read that follows must start at sample 0.
        FUZZ_EXPECT(edf_get_physical_samples(handle, signal, 0, got.data()) == 0, "a count of 0 reads something");
        FUZZ_EXPECT(edf_get_physical_samples(handle, signal, -1, got.data()) == -1, "a negative count is taken");
        const int n = edf_get_physical_samples(handle, signal, static_cast<int>(got.size()), got.data());
        FUZZ_EXPECT(n == static_cast<int>(want.size()), "signal %zu: read %d of %zu samples at once", k, n,
                    want.size());
        FUZZ_EXPECT(same_values(got.data(), want.data(), want.size()), "signal %zu read at once differs", k);
        FUZZ_EXPECT(edf_get_physical_samples(handle, signal, 5, got.data()) == 0, "signal %zu reads past its end", k);
    }
    FUZZ_EXPECT(edf_get_physical_samples(handle, static_cast<int>(ref.signals.size()), 1, nullptr) == -1,
                "a signal beyond the last is read");
}

// Blocks of `block` samples, the signals taking turns, so that the record window serves them all.
void read_in_turn(int handle, const reference& ref, int block)
{
    // Samples already taken of each signal. Every signal has its own read position in the engine,
    // which reads of the other signals must not disturb.
    std::vector<size_t> done(ref.signals.size(), 0);
    std::vector<double> got(static_cast<size_t>(block));
    // Ends after a round in which no signal had anything left, so each exhausted signal is asked
    // at least once more and must give 0. With blocks of 10, a signal of 25 samples gives 10, 10,
    // 5 and 0.
    for (bool any = true; any;) {
        any = false;
        for (size_t k = 0; k < ref.signals.size(); ++k) {
            const std::vector<double>& want = ref.signals[k];
            const size_t left = want.size() - done[k];
            const int n = edf_get_physical_samples(handle, static_cast<int>(k), block, got.data());
            // A block is short only when the signal ends inside it.
            const size_t expected = left < static_cast<size_t>(block) ? left : static_cast<size_t>(block);
            FUZZ_EXPECT(n == static_cast<int>(expected), "signal %zu: a block of %d gave %d, %zu were left", k, block,
                        n, left);
            FUZZ_EXPECT(same_values(got.data(), want.data() + done[k], expected),
                        "signal %zu: block at sample %zu differs", k, done[k]);
            done[k] += expected;
            any = any || expected > 0;
        }
    }
}

// Every signal at once into frames, `block` frames a call (edf_get_physical_frames, as
// tqEdfReadNextData reads): each signal fills its own places, as many as it has left, and no
// other; the result is the most that any signal gave.
void read_frames(int handle, const reference& ref, int block)
{
    const size_t width = ref.signals.size();
    // Without signals there is no frame to fill, and the code below would divide by a width of 0
    // and take the maximum of an empty range.
    if (width == 0) return;
    // Put into every place before each call, so that a write to a place whose signal has already
    // ended shows up as a changed value.
    constexpr double untouched = -1234.5;
    std::vector<double> frames(width * static_cast<size_t>(block));
    std::vector<size_t> done(width, 0);
    for (bool any = true; any;) {
        for (double& value : frames) value = untouched;
        std::vector<size_t> expected(width);
        any = false;
        for (size_t k = 0; k < width; ++k) {
            const size_t left = ref.signals[k].size() - done[k];
            expected[k] = left < static_cast<size_t>(block) ? left : static_cast<size_t>(block);
            any = any || expected[k] > 0;
        }
        // Unlike read_in_turn, this stops without a last call at the end of the data.
        if (!any) break;
        const int n = edf_get_physical_frames(handle, block, frames.data(), static_cast<int>(width));
        // Signals may differ in length, so the frame count follows the longest remainder: with 3
        // and 8 samples left and blocks of 5, the call must give 5 while the first signal fills
        // only 3 frames.
        const size_t most = *std::max_element(expected.begin(), expected.end());
        FUZZ_EXPECT(n == static_cast<int>(most), "frames gave %d of %zu", n, most);
        for (size_t j = 0; j < frames.size(); ++j) {
            // Frames are interleaved: with 3 signals, place 7 belongs to signal 1 in frame 2.
            const size_t k = j % width, frame = j / width;
            const double want = frame < expected[k] ? ref.signals[k][done[k] + frame] : untouched;
            FUZZ_EXPECT(same_values(&frames[j], &want, 1), "frames: place %zu of a block", j);
        }
        for (size_t k = 0; k < width; ++k) done[k] += expected[k];
    }
}

// Asks for every annotation the header counts and then for the one behind them, which must be
// refused; so a count that is too low is noticed as well as one too high.
std::vector<edf_annotation> fetch_all(int handle, int64_t count)
{
    std::vector<edf_annotation> list(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        FUZZ_EXPECT(edf_fetch_annotation(handle, static_cast<int>(i), &list[static_cast<size_t>(i)]) == 0,
                    "annotation %lld of %lld cannot be fetched", static_cast<long long>(i),
                    static_cast<long long>(count));
    }
    edf_annotation beyond;
    FUZZ_EXPECT(edf_fetch_annotation(handle, static_cast<int>(count), &beyond) == -1, "an annotation past the last");
    return list;
}

// Compares whole structures, including the bytes behind the end of each text, so the engine and
// the reference reader must leave unused bytes alike.
bool same_annotation(const edf_annotation& a, const edf_annotation& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Mode 1 keeps a record's annotations up to "Recording ends"; every one it keeps is one of
// mode 2's, in the same order.
void expect_subsequence(const std::vector<edf_annotation>& part, const std::vector<edf_annotation>& all)
{
    // Moves forward only and steps past each match, so an entry of `all` serves once. {A, A} is
    // found in {A, B, A} but not in {A, B}, and {B, A} is not found in {A, B}.
    size_t j = 0;
    for (const edf_annotation& a : part) {
        while (j < all.size() && !same_annotation(all[j], a)) ++j;
        FUZZ_EXPECT(j < all.size(), "an annotation of mode 1 is not among those of mode 2");
        ++j;
    }
}

// What one opening leaves behind for the comparisons made after its handle is closed. When the
// open is refused, `opened` stays false and the annotations stay empty.
struct engine_open {
    bool opened = false;
    // On the heap because the structure is large, and zero-filled by make_unique.
    std::unique_ptr<edf_header> header = std::make_unique<edf_header>();
    std::vector<edf_annotation> annotations;
    // Indexed by mode; element 0 is not filled.
    reference_annotations expected[3];  // with mode 0: what modes 1 and 2 must extract
};

// The annotations modes 1 and 2 must find, read apart from the engine.
void read_references(const std::vector<uint8_t>& bytes, int handle, engine_open* result)
{
    // Runs while the mode 0 handle is open. That mode extracts no annotations, so it can also open
    // a file whose annotations make the other modes refuse it, and the reference can then say
    // whether that refusal was right.
    const edf_file* file = edf_reader_at(handle);
    for (int mode = edf_annotations_until_recording_ends; mode <= edf_annotations_all; ++mode) {
        if (file->is_edf_plus != 0 || file->is_bdf_plus != 0) {
            result->expected[mode] = read_reference_annotations(bytes, *file, mode);
        } else {
            result->expected[mode].sound = true;  // plain files have no annotations to find
        }
    }
}

// What a mode extracted, against the reading apart from the engine.
void expect_reference(const engine_open& opened, const reference_annotations& expected, int mode)
{
    // Works in both directions: opening a file with unsound annotations is a finding, and so is
    // refusing one with sound annotations. If both sides refuse, there is nothing more to compare.
    FUZZ_EXPECT(opened.opened == expected.sound, "mode %d %s a file whose annotations %s the rules", mode,
                opened.opened ? "opens" : "refuses", expected.sound ? "keep" : "break");
    if (!opened.opened) return;
    FUZZ_EXPECT(opened.header->start_fraction == expected.start_fraction, "mode %d: start fraction %lld, not %lld",
                mode, static_cast<long long>(opened.header->start_fraction),
                static_cast<long long>(expected.start_fraction));
    FUZZ_EXPECT(opened.annotations.size() == expected.list.size(), "mode %d: %zu annotations, not %zu", mode,
                opened.annotations.size(), expected.list.size());
    for (size_t i = 0; i < expected.list.size(); ++i) {
        FUZZ_EXPECT(same_annotation(opened.annotations[i], expected.list[i]),
                    "mode %d: annotation %zu is {%lld, \"%s\", \"%.40s\"}, not {%lld, \"%s\", \"%.40s\"}", mode, i,
                    static_cast<long long>(opened.annotations[i].onset_ticks), opened.annotations[i].duration_text,
                    opened.annotations[i].description, static_cast<long long>(expected.list[i].onset_ticks),
                    expected.list[i].duration_text, expected.list[i].description);
    }
}

// Opens the file in one mode, decodes the reference from the same bytes, reads the samples in the
// way chosen for that mode, fetches the annotations and closes the handle. Only copies go back to
// the caller, so the result outlives the handle.
engine_open open_with_mode(const std::string& path, int mode, const std::vector<uint8_t>& bytes, int block)
{
    engine_open result;
    edf_diagnostic diagnostic{};
    if (edf_open_for_reading_diagnosed(path.c_str(), result.header.get(), mode, &diagnostic) != 0) {
        char message[512];
        edf_describe_diagnostic(&diagnostic, message, sizeof message);
        // A refused open reports its code twice, in the diagnostic and in the header's file_kind,
        // and the two must agree.
        FUZZ_EXPECT(diagnostic.code == result.header->file_kind, "diagnostic code %d, result %d", diagnostic.code,
                    result.header->file_kind);
        return result;
    }
    result.opened = true;
    const int handle = result.header->file_handle;
    const reference ref = decode_reference(bytes, handle);
    FUZZ_EXPECT(static_cast<int>(ref.signals.size()) == result.header->signal_count, "signal counts differ");
    // Each mode takes another way of reading, because every way starts from sample 0 and runs to
    // the end, and a new opening gives fresh read positions.
    if (mode == edf_annotations_none) {
        read_whole(handle, ref);
        read_references(bytes, handle, &result);
    }
    if (mode == edf_annotations_until_recording_ends) read_in_turn(handle, ref, block);
    if (mode == edf_annotations_all) read_frames(handle, ref, block);
    result.annotations = fetch_all(handle, result.header->annotation_count);
    FUZZ_EXPECT(edf_close_handle(handle) == 0, "a reading handle does not close");
    return result;
}

// The duration text as the export gives it in seconds: no text is 0.
double duration_seconds(const char* text)
{
    int64_t ticks = 0;
    if (!edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(text), std::strlen(text), &ticks)) {
        // A text that does not convert counts as the largest tick value, about 9.2e11 seconds, and
        // the export is held to the same result.
        ticks = INT64_MAX;
    }
    return static_cast<double>(ticks) * 1e-7;
}

// The exports as a host uses them: the header, the interleaved frames, the annotations.
void read_through_exports(const std::string& path, const engine_open& engine, const reference& ref, int block,
                          int extra_bytes)
{
    auto general = std::make_unique<edf_header>();
    std::vector<unsigned char> infos(size_t{TQEDF_SIGNAL_INFO_BYTES} * TQEDF_MAX_SIGNALS);
    const int handle = tqEdfOpenRead(path.c_str(), general.get(), infos.data());
    FUZZ_EXPECT((handle >= 0) == engine.opened, "the exports open (%d) what the engine's mode 2 does not, or the reverse",
                handle);
    if (handle < 0) return;
    FUZZ_EXPECT(std::memcmp(general.get(), engine.header.get(), TQEDF_GENERAL_BYTES) == 0,
                "the general header of the exports differs from the engine's");
    const size_t count = ref.signals.size();
    // Only the entries of signals the file has are compared; the rest of `infos` is not looked at.
    FUZZ_EXPECT(std::memcmp(infos.data(), engine.header->signal_infos, count * TQEDF_SIGNAL_INFO_BYTES) == 0,
                "the signal records of the exports differ from the engine's");

    constexpr double untouched = -4321.25;
    const size_t frame_bytes = count * sizeof(double);
    std::vector<double> frames(count * static_cast<size_t>(block) + 1);
    // Adds a remainder smaller than one frame to the buffer size, which must not change the number
    // of frames. With 2 signals, blocks of 5 and extra_bytes 21, the size is 80 + 21 % 16 = 85
    // bytes, still 5 frames. The test of `count` avoids a remainder by 0.
    const uint32_t bytes = static_cast<uint32_t>(frame_bytes * static_cast<size_t>(block)) +
                           static_cast<uint32_t>(count > 0 ? extra_bytes % static_cast<int>(frame_bytes) : 0);
    std::vector<size_t> done(count, 0);
    // Goes on until a call for which no signal has samples left; that last call is checked too and
    // must return 0 with every place untouched.
    for (int call = 0;; ++call) {
        for (double& value : frames) value = untouched;
        const int32_t n = tqEdfReadNextData(handle, frames.data(), bytes);
        // A file with annotation signals alone has no frame size, so the call has to be refused
        // with -2 instead of reporting the end of the data with 0.
        if (count == 0) {
            FUZZ_EXPECT(n == -2, "frames of no signal: %d", n);
            break;
        }
        bool any = false;
        size_t most = 0;
        for (size_t k = 0; k < count; ++k) {
            const size_t left = ref.signals[k].size() - done[k];
            const size_t expected = left < static_cast<size_t>(block) ? left : static_cast<size_t>(block);
            most = std::max(most, expected);
            for (size_t f = 0; f < static_cast<size_t>(block); ++f) {
                const double want = f < expected ? ref.signals[k][done[k] + f] : untouched;
                FUZZ_EXPECT(same_values(&frames[f * count + k], &want, 1), "call %d: signal %zu in frame %zu", call,
                            k, f);
            }
            done[k] += expected;
            any = any || expected > 0;
        }
        FUZZ_EXPECT(n == static_cast<int32_t>(most), "call %d gave %d frames, not %zu", call, n, most);
        if (!any) break;
    }
    // One byte short of a frame must be refused, not answered with 0 frames. Without signals there
    // is no such size, and the answer is not judged.
    FUZZ_EXPECT(tqEdfReadNextData(handle, frames.data(), static_cast<uint32_t>(frame_bytes) - 1) == -2 || count == 0,
                "a buffer below one frame is taken");

    for (size_t i = 0; i < engine.annotations.size(); ++i) {
        const edf_annotation& want = engine.annotations[i];
        double onset = -1.0, duration = -1.0;
        char text[600];
        // A fill byte other than 0, so that even a terminator written behind the copied text is
        // noticed.
        std::memset(text, 0x7E, sizeof text);
        // Alternates between a roomy buffer and one of 7 bytes, so that longer descriptions are
        // also cut.
        const uint32_t capacity = i % 2 == 0 ? 513 : 7;
        const int result = tqEdfReadAnnotation(handle, static_cast<int>(i), &onset, &duration, text, capacity);
        FUZZ_EXPECT(result == 0, "annotation %zu through the exports: %d", i, result);
        // Exact equality is meant: the expected value comes from the same ticks by the same
        // multiplication, and a differently rounded result is a finding.
        FUZZ_EXPECT(onset == static_cast<double>(want.onset_ticks) * 1e-7, "annotation %zu: onset %.17g", i, onset);
        FUZZ_EXPECT(duration == duration_seconds(want.duration_text), "annotation %zu: duration %.17g", i, duration);
        const void* end = std::memchr(want.description, '\0', sizeof want.description);
        // A description that fills its array has no terminator to find, and its length is then the
        // array's size.
        const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - want.description)
                                             : sizeof want.description;
        // A description of 10 bytes is copied whole at capacity 513 and cut to 7 at capacity 7;
        // text[10] or text[7] must then still hold the fill byte. The largest index, 513, lies
        // inside the 600 bytes.
        const size_t copied = length < capacity ? length : capacity;
        FUZZ_EXPECT(std::memcmp(text, want.description, copied) == 0, "annotation %zu: text differs", i);
        FUZZ_EXPECT(text[copied] == 0x7E, "annotation %zu: bytes behind the text are written", i);
    }
    double onset = 0.0;
    // The first index past the end must be refused, which shows that the exports offer no more
    // annotations than the engine.
    FUZZ_EXPECT(tqEdfReadAnnotation(handle, static_cast<int>(engine.annotations.size()), &onset, nullptr, nullptr, 0) ==
                    -2,
                "an annotation past the last through the exports");
    FUZZ_EXPECT(tqEdfClose(handle) == 0, "closing a file read through the exports");
}

}  // namespace

// Fits and stores the input, opens it in the three modes, compares their annotations with the
// references and with each other, and finally reads the file through the exports. The order
// matters: mode 0 supplies the references the other two are judged by, and the exports are
// compared with mode 2.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz_scratch_path("fitted.edf");
    const std::vector<uint8_t> bytes = fuzz_fit_to_declared_size(data, size, largest_file);
    // If the scratch file cannot be written, the input is skipped; that is no finding.
    if (!fuzz_write_file(path, bytes.data(), bytes.size())) return 0;
    // Block sizes from the input's last bytes, which in a fitted file are record bytes.
    const int block = 1 + (size > 0 ? data[size - 1] % 97 : 0);
    const int extra = size > 1 ? data[size - 2] : 0;

    engine_open modes[3];
    for (int mode = edf_annotations_none; mode <= edf_annotations_all; ++mode) {
        modes[mode] = open_with_mode(path, mode, bytes, block);
    }
    // Only a mode 0 opening fills the references, so without one there is nothing to hold the
    // other modes to; the two checks below then require them to refuse the file as well.
    if (modes[0].opened) {
        expect_reference(modes[1], modes[0].expected[1], 1);
        expect_reference(modes[2], modes[0].expected[2], 2);
    }
    // Each mode checks what the one before it checks, and more.
    FUZZ_EXPECT(!modes[2].opened || modes[1].opened, "mode 2 opens a file that mode 1 refuses");
    // Together with the check before it, this means that a file opened by mode 2 was opened by all
    // three, so the comparisons below find a filled header in each.
    FUZZ_EXPECT(!modes[1].opened || modes[0].opened, "mode 1 opens a file that mode 0 refuses");
    if (modes[2].opened) {
        FUZZ_EXPECT(modes[0].annotations.empty(), "mode 0 extracts annotations");
        expect_subsequence(modes[1].annotations, modes[2].annotations);
        for (int mode = 0; mode < 2; ++mode) {
            // The annotation mode may change which annotations are extracted, but not how the
            // signals are described.
            FUZZ_EXPECT(std::memcmp(modes[mode].header->signal_infos, modes[2].header->signal_infos,
                                    sizeof modes[2].header->signal_infos) == 0,
                        "the signals of mode %d differ from those of mode 2", mode);
        }
    }

    // Stays empty when mode 2 refused the file. The exports are called all the same, because they
    // must refuse it too.
    reference ref;
    if (modes[2].opened) {
        // The values are those the modes read; decoded once more for the frames of the exports.
        auto again = std::make_unique<edf_header>();
        // Mode 0 is enough, since the decoding uses only the layout and scale of the signals. The
        // handle is closed again before the exports open the file.
        FUZZ_EXPECT(edf_open_for_reading(path.c_str(), again.get(), edf_annotations_none) == 0, "a second open fails");
        ref = decode_reference(bytes, again->file_handle);
        edf_close_handle(again->file_handle);
    }
    read_through_exports(path, modes[2], ref, block, extra);
    // Every handle opened for this input must be closed by now. One left open would stay in the
    // handle table for the inputs that follow in the same process.
    FUZZ_EXPECT(edf_open_count == 0, "%d handles stay open", edf_open_count);
    return 0;
}
