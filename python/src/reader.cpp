/*
 * Binds one open recording to Python: its header, signal descriptions, annotations and ranges of
 * samples. The constructor opens the file and keeps the engine's header record, from which header
 * and signals answer even after close; annotations and read need the live handle. A read first
 * turns the caller's arrays into runs, each a signal, a half-open sample range and a pointer to
 * write to, then fills them a window of records at a time. Work on the engine's handles holds
 * engine_lock, and a thread that gave up the GIL drops the lock before it takes the GIL back.
 */
#include "reader.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <mutex>

#include "edftool/refusal.h"
#include "engine/close_handle.h"
#include "engine/format/seconds_text.h"
#include "engine/handle_table.h"
#include "engine/read/annotation_fetch.h"
#include "engine/read/digital_samples.h"
#include "engine/read/record_window.h"
#include "engine/read/samples.h"
#include "engine/read/signal_seek.h"
#include "engine_lock.h"
#include "failures.h"

namespace {

// A header text as bytes, up to its NUL; the Python layer decodes it.
py::bytes text_of(const char* field, size_t size) { return py::bytes(field, strnlen(field, size)); }

// The array type supplies the bound, so a field filled to its last byte needs no NUL. Char has
// alignment 1, which allows the reference even to a field of the packed record.
template <size_t N>
py::bytes text_of(const char (&field)[N]) { return text_of(field, N); }

// The two overloads let read_until choose physical or digital samples by the type of its output
// pointer alone.
int get_samples(int handle, int signal, int count, double* out)
{
    return edf_get_physical_samples(handle, signal, count, out);
}

int get_samples(int handle, int signal, int count, int32_t* out)
{
    return edf_get_digital_samples(handle, signal, count, out);
}

// Reads the samples of `run` before sample `until` (or its end) as values of type T: false
// when the stream ends.
template <typename T>
bool read_until(int handle, signal_run& run, int64_t until)
{
    // A run that starts at or after `until` skips the loop and counts as success: it waits for a
    // later window.
    const int64_t stop = std::min(run.end, until);
    while (run.next < stop) {
        // The engine's count is an int, so a longer stretch takes several calls; a short read
        // likewise continues where it stopped.
        const auto count = static_cast<int>(std::min<int64_t>(stop - run.next, INT_MAX));
        T* out = static_cast<T*>(run.out);
        const int got = get_samples(handle, run.signal, count, out);
        // Zero ends the read too: samples are still owed here, and retrying without progress could
        // loop forever.
        if (got <= 0) return false;
        run.out = out + got;
        run.next += got;
    }
    return true;
}

// Every run from its first sample to its end, all of them a window of records at a time, so
// that each data record is read once for all of them. False when the stream ends early.
bool read_in_step(int handle, std::vector<signal_run>& runs, bool digital)
{
    // The sample calls carry no position, so each signal must be placed at its first sample before
    // the first window.
    for (const signal_run& run : runs) edf_seek_signal(handle, run.signal, run.next);
    const edf_file* file = edf_reader_at(handle);
    // As many whole records as the budget holds, but at least one: a step of 0 would never end the
    // loop below.
    const int64_t step = std::max<int64_t>(1, edf_window_budget / std::max<int32_t>(1, file->record_bytes));
    int64_t record = std::numeric_limits<int64_t>::max();
    int64_t last = 0;
    for (const signal_run& run : runs) {
        // An empty run must not widen the range of records. If all are empty, record stays above
        // last and no window is read.
        if (run.next == run.end) continue;
        record = std::min(record, run.next / run.per_record);
        last = std::max(last, (run.end + run.per_record - 1) / run.per_record);
    }
    // With 100 samples per record, a run from 250 to 1000 and a step of 4, record starts at 2 and
    // last is 10: the first window reads up to sample 600, the second up to 1000.
    for (; record < last; record += step) {
        for (signal_run& run : runs) {
            const int64_t until = (record + step) * run.per_record;
            if (!(digital ? read_until<int32_t>(handle, run, until) : read_until<double>(handle, run, until))) return false;
        }
    }
    return true;
}

}  // namespace

engine_reader::engine_reader(const std::string& path) : path_(path), header_(new edf_header())
{
    std::string reason;
    int code;
    {
        const py::gil_scoped_release unlocked;  // the open reads every record of an EDF+ file
        // Declared after the GIL release, so destroyed before it: the lock is free by the time
        // this thread waits for the GIL. The other order could deadlock with close or annotations,
        // which wait for the lock while holding the GIL.
        const std::lock_guard<std::mutex> lock(engine_lock());
        code = open_for_reading(path, header_.get(), &reason);
    }
    if (code != 0) throw refused_file_error(path, reason, code);
    handle_ = header_->file_handle;
}

engine_reader::~engine_reader() { close(); }

void engine_reader::close()
{
    const std::lock_guard<std::mutex> lock(engine_lock());
    // A handle of -1 marks a closed file, so closing twice, or destroying after close, does
    // nothing. Testing under the lock keeps two threads from closing the same handle.
    if (handle_ < 0) return;
    edf_close_handle(handle_);
    handle_ = -1;
}

// pybind11 raises invalid_argument as ValueError. The answer lasts only while engine_lock is held;
// a check without it just fails early.
int engine_reader::checked_handle() const
{
    if (handle_ < 0) throw std::invalid_argument("the file is closed");
    return handle_;
}

py::dict engine_reader::header() const
{
    const edf_header& h = *header_;
    py::dict d;
    d["kind"] = int32_t{h.file_kind};
    d["signal_count"] = int32_t{h.signal_count};
    d["record_duration"] = int64_t{h.record_duration};
    d["record_count"] = int64_t{h.record_count};
    // Copies throughout: the public record is packed, and its fields take no references.
    d["start"] = py::make_tuple(int32_t{h.start_year}, int32_t{h.start_month}, int32_t{h.start_day},
                                int32_t{h.start_hour}, int32_t{h.start_minute}, int32_t{h.start_second},
                                int64_t{h.start_fraction});
    d["annotation_count"] = int64_t{h.annotation_count};
    d["patient_field"] = text_of(h.patient_field);
    d["recording_field"] = text_of(h.recording_field);
    d["patient_code"] = text_of(h.patient_code);
    d["patient_sex"] = text_of(h.patient_sex);
    d["patient_birthdate"] = text_of(h.patient_birthdate);
    d["patient_name"] = text_of(h.patient_fullname);
    d["patient_extra"] = text_of(h.patient_extra);
    d["admin_code"] = text_of(h.admin_code);
    d["technician"] = text_of(h.technician_name);
    d["equipment"] = text_of(h.equipment_name);
    d["recording_extra"] = text_of(h.recording_extra);
    return d;
}

py::list engine_reader::signals() const
{
    py::list list;
    for (int n = 0; n < header_->signal_count; ++n) {
        // The position in the list is the signal number that read expects.
        const edf_signal_info& s = header_->signal_infos[n];
        py::dict d;
        d["label"] = text_of(s.signal_label);
        d["unit"] = text_of(s.physical_unit);
        d["samples_per_record"] = int32_t{s.samples_per_record};
        d["sample_count"] = int64_t{s.sample_total};
        d["physical_min"] = double{s.physical_min};
        d["physical_max"] = double{s.physical_max};
        d["digital_min"] = int32_t{s.digital_min};
        d["digital_max"] = int32_t{s.digital_max};
        d["transducer"] = text_of(s.transducer_type);
        d["prefiltering"] = text_of(s.prefiltering);
        list.append(d);
    }
    return list;
}

py::tuple engine_reader::annotations() const
{
    checked_handle();
    const int64_t total = header_->annotation_count;  // a copy: the public record is packed
    // The engine takes the annotation's index as an int, which caps the count.
    const auto count = static_cast<py::ssize_t>(std::min<int64_t>(total, INT_MAX));
    py::array_t<int64_t> onsets(count);
    py::array_t<double> durations(count);
    py::list texts(count);
    auto onset = onsets.mutable_unchecked<1>();
    auto duration = durations.mutable_unchecked<1>();
    edf_annotation entry{};
    const std::lock_guard<std::mutex> lock(engine_lock());
    const int handle = checked_handle();  // again under the lock: another thread may have closed it
    for (py::ssize_t i = 0; i < count; ++i) {
        edf_fetch_annotation(handle, static_cast<int>(i), &entry);
        onset(i) = entry.onset_ticks;
        int64_t ticks = 0;
        const size_t length = strnlen(entry.duration_text, sizeof entry.duration_text);
        // NaN marks an empty or unreadable duration and so keeps it apart from a real 0. The text
        // 1.5 becomes 15000000 ticks and then 1.5 seconds.
        duration(i) = length != 0 && edf_seconds_to_ticks(reinterpret_cast<const unsigned char*>(entry.duration_text),
                                                          length, &ticks)
                          ? static_cast<double>(ticks) / static_cast<double>(edf_ticks_per_second)
                          : std::numeric_limits<double>::quiet_NaN();
        const auto text_length = static_cast<py::ssize_t>(strnlen(entry.description, sizeof entry.description));
        // Invalid UTF-8 becomes replacement characters instead of an exception, so one badly
        // encoded text does not lose the whole list.
        PyObject* text = PyUnicode_DecodeUTF8(entry.description, text_length, "replace");
        if (text == nullptr) throw py::error_already_set();
        // The decoder returned a new reference; stealing it hands over ownership without leaking a
        // count.
        texts[i] = py::reinterpret_steal<py::str>(text);
    }
    return py::make_tuple(onsets, durations, texts);
}

std::vector<signal_run> engine_reader::runs_of(const std::vector<int>& signals, const std::vector<int64_t>& first,
                                               const py::list& out, bool digital) const
{
    if (signals.size() != first.size() || signals.size() != out.size()) throw std::invalid_argument("one start and one array per signal");
    std::vector<signal_run> runs;
    for (size_t i = 0; i < signals.size(); ++i) {
        const int n = signals[i];
        if (n < 0 || n >= header_->signal_count) throw std::invalid_argument("no signal " + std::to_string(n));
        // Asks for a writable buffer, so a read-only array raises here, before any sample is read.
        py::buffer_info array = out[i].cast<py::buffer>().request(true);
        const bool fits = digital ? array.format == py::format_descriptor<int32_t>::format()
                                  : array.format == py::format_descriptor<double>::format();
        // read_until writes through a bare, advancing pointer, so the element type must match
        // exactly and the elements must lie without gaps.
        if (!fits || array.ndim != 1 || array.strides[0] != array.itemsize)
            throw std::invalid_argument(std::string("each array must be one contiguous row of ") + (digital ? "int32" : "float64"));
        const int64_t total = header_->signal_infos[n].sample_total;  // a copy: the record is packed
        // The end is exclusive and may equal the total: an array of 750 values from sample 250
        // needs a signal of at least 1000.
        if (first[i] < 0 || first[i] + array.size > total) throw std::invalid_argument("samples outside the signal");
        runs.push_back({n, header_->signal_infos[n].samples_per_record, first[i], first[i] + array.size, array.ptr});
    }
    return runs;
}

void engine_reader::read(const std::vector<int>& signals, const std::vector<int64_t>& first, const py::list& out,
                         bool digital)
{
    checked_handle();
    // Runs are built while the GIL is still held, because this touches Python objects; the reading
    // afterwards uses only their raw pointers.
    std::vector<signal_run> runs = runs_of(signals, first, out, digital);
    if (runs.empty()) return;
    py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> lock(engine_lock());
    const int handle = checked_handle();  // again under the lock: another thread may have closed it
    // On failure the arrays keep whatever was stored before the stream ended.
    if (!read_in_step(handle, runs, digital))
        throw read_error(path_ + ": reading a signal failed; was the file shortened?");
}

// The signal numbers and starts are copied into vectors, but `out` remains the caller's own list,
// so read fills the caller's arrays in place and returns nothing.
void bind_reader(py::module_& module)
{
    py::class_<engine_reader>(module, "Reader")
        .def(py::init<const std::string&>(), py::arg("path"))
        .def("close", &engine_reader::close)
        .def_property_readonly("closed", &engine_reader::closed)
        .def("header", &engine_reader::header)
        .def("signals", &engine_reader::signals)
        .def("annotations", &engine_reader::annotations)
        .def("read", &engine_reader::read, py::arg("signals"), py::arg("first"), py::arg("out"), py::arg("digital"));
}
