// The Python layer has checked the shapes, chosen the record duration and converted the
// physical values; here every setting goes through the engine's own setters and checks, which
// refuse what the C writer refuses.
#include "writer.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/close_handle.h"
#include "engine/format/number_text.h"
#include "engine/format/sample_codec.h"
#include "engine/handle_table.h"
#include "engine/result_codes.h"
#include "engine/write/annotation_queue.h"
#include "engine/write/data_records.h"
#include "engine/write/header_writer.h"
#include "engine/write/identification_setters.h"
#include "engine/write/open_write.h"
#include "engine/write/record_layout.h"
#include "engine/write/signal_setters.h"
#include "engine_lock.h"
#include "failures.h"

namespace {

// One signal's header settings. setup_of fills the fields by position, so the order here and there
// must agree: swapping two of one type, such as physical_min and physical_max, would still
// compile.
struct signal_setup {
    std::string label;
    std::string unit;
    int32_t samples_per_record;
    double physical_min;
    double physical_max;
    int32_t digital_min;
    int32_t digital_max;
    std::string transducer;
    std::string prefiltering;
};

// A key missing from the dict raises KeyError and a value of the wrong type fails its cast, both
// before write_file opens anything.
signal_setup setup_of(const py::handle& d)
{
    return {d["label"].cast<std::string>(),          d["unit"].cast<std::string>(),
            d["samples_per_record"].cast<int32_t>(), d["physical_min"].cast<double>(),
            d["physical_max"].cast<double>(),        d["digital_min"].cast<int32_t>(),
            d["digital_max"].cast<int32_t>(),        d["transducer"].cast<std::string>(),
            d["prefiltering"].cast<std::string>()};
}

// A writer handle released without finishing its file when the write fails on the way.
class open_writer {
public:
    open_writer(const std::string& path, int file_type, int signal_count)
        : handle_(edf_open_for_writing(path.c_str(), file_type, signal_count))
    {
        // A negative handle is the engine's error code and goes into the exception as text and as
        // number. The destructor does not run after this throw, and there is no handle to release.
        if (handle_ < 0) throw write_error("cannot be created: " + std::string(edf_result_text(handle_)), handle_);
    }
    ~open_writer()
    {
        // close() leaves -1 behind, so this releases only a writer that was not closed, as when a
        // refused setting or a failed record throws in write_file.
        if (handle_ >= 0) edf_release_handle(handle_);
    }
    // A copy would release the same handle twice.
    open_writer(const open_writer&) = delete;
    open_writer& operator=(const open_writer&) = delete;
    int handle() const { return handle_; }
    int close()
    {
        const int result = edf_close_handle(handle_);
        // Given up whatever the result, so that the destructor does not release the handle a
        // second time.
        handle_ = -1;
        return result;
    }

private:
    int handle_;
};

// Turns an engine refusal, which is a result other than 0, into std::invalid_argument, raised by
// pybind11 as ValueError. Failures in creating, filling or finishing the file throw write_error
// instead.
void require(int result, const std::string& what)
{
    if (result != 0) throw std::invalid_argument(what);
}

std::string signal_name(size_t s, const signal_setup& signal)
{
    // Counted from 1 for the reader of the message: index 0 with the label Fast gives "signal 1
    // 'Fast'".
    return "signal " + std::to_string(s + 1) + " '" + signal.label + "'";
}

// Applies the settings in turn and stops at the first one refused, with the signal named in the
// message; the open_writer in write_file then releases the half-prepared handle.
void set_signal(int handle, size_t s, const signal_setup& signal)
{
    const int n = static_cast<int>(s);
    const std::string name = signal_name(s, signal);
    require(edf_set_samplefrequency(handle, n, signal.samples_per_record), name + ": samples per record must be 1 or more");
    require(edf_set_digital_maximum(handle, n, signal.digital_max), name + ": the digital maximum is outside the file's range");
    require(edf_set_digital_minimum(handle, n, signal.digital_min), name + ": the digital minimum is outside the file's range");
    require(edf_set_physical_maximum(handle, n, signal.physical_max), name + ": the physical maximum is refused");
    require(edf_set_physical_minimum(handle, n, signal.physical_min), name + ": the physical minimum is refused");
    require(edf_set_label(handle, n, signal.label.c_str()), name + ": the label is refused");
    require(edf_set_physical_dimension(handle, n, signal.unit.c_str()), name + ": the unit is refused");
    require(edf_set_transducer(handle, n, signal.transducer.c_str()), name + ": the transducer is refused");
    require(edf_set_prefilter(handle, n, signal.prefiltering.c_str()), name + ": the prefiltering is refused");
}

void set_identification(int handle, const py::object& start, const py::object& patient)
{
    if (!start.is_none()) {
        const auto t = start.cast<std::vector<int>>();
        // The length is checked before the items are indexed below.
        if (t.size() != 6) throw std::invalid_argument("the start is year, month, day, hour, minute, second");
        require(edf_set_start(handle, t[0], t[1], t[2], t[3], t[4], t[5]),
                "the start must lie between 1985 and 2084, the years an EDF header holds");
    }
    if (!patient.is_none()) {
        const auto p = patient.cast<std::vector<std::string>>();
        if (p.size() != 5) throw std::invalid_argument("the patient is code, sex, birth date, name, rest");
        require(edf_set_patient(handle, p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str()),
                "the patient's sex must be 'Male', 'Female' or '' and the birth date 'dd.mm.yyyy' or ''");
    }
}

void queue_annotations(int handle, const std::vector<std::tuple<int64_t, int64_t, std::string>>& annotations)
{
    // The index in the message counts from 0, as in the Python list, unlike the signal numbers,
    // which count from 1.
    for (size_t k = 0; k < annotations.size(); ++k) {
        const auto& [onset, duration, text] = annotations[k];
        require(edf_queue_annotation(handle, onset, duration, text.c_str()),
                "annotation " + std::to_string(k) +
                    " is refused: its onset must be 0 or later, its duration below 10^10 s and its text no NUL");
    }
}

// Every data record, each signal's samples of it in turn; the GIL is released meanwhile.
void put_records(int handle, const std::vector<const int32_t*>& data, const std::vector<signal_setup>& signals,
                 int64_t records)
{
    py::gil_scoped_release unlocked;
    for (int64_t r = 0; r < records; ++r) {
        // The call below names no signal, so the order of the calls is what tells the engine whose
        // samples it gets; the two loops must not be exchanged.
        for (size_t s = 0; s < signals.size(); ++s) {
            // A signal's array holds its records back to back: with 256 samples per record, record
            // 3 starts at 3 * 256 = 768. The product is 64-bit because r is.
            const int result = edf_put_digital_samples(handle, data[s] + r * signals[s].samples_per_record);
            if (result != 0) {
                throw write_error("data record " + std::to_string(r) + " did not reach the file: " + edf_result_text(result),
                                  result);
            }
        }
    }
}

// `slot_bytes`: 0 keeps the annotation slot every other file has (texts of up to 40 bytes);
// another size makes the queue keep whole texts of up to that size less the slot's framing.
void write_file(const std::string& path, int file_type, int64_t record_ticks, const py::list& signal_dicts,
                const py::list& digital, const py::object& start, const py::object& patient,
                const std::vector<std::tuple<int64_t, int64_t, std::string>>& annotations, int32_t slot_bytes)
{
    std::vector<signal_setup> signals;
    for (const py::handle& d : signal_dicts) signals.push_back(setup_of(d));
    if (digital.size() != signals.size()) throw std::invalid_argument("one array per signal");
    std::vector<py::array_t<int32_t, py::array::c_style>> arrays;
    std::vector<const int32_t*> data;
    // -1 means that no signal has set the count yet, so the first one decides it. Without signals
    // it stays -1 and no records are put.
    int64_t records = -1;
    for (size_t s = 0; s < signals.size(); ++s) {
        // Keeping the arrays in this vector keeps the pointers in data valid until the last record
        // is put. The cast gives contiguous int32 values, which put_records needs for its pointer
        // steps.
        arrays.push_back(digital[s].cast<py::array_t<int32_t, py::array::c_style>>());
        const int64_t per_record = signals[s].samples_per_record;
        const int64_t size = arrays.back().size();
        // The test for less than 1 comes first, since the remainder would otherwise divide by
        // zero. With 2560 samples at 256 per record there are 10 records, so a second signal at 1
        // per record must bring exactly 10 samples; 11 are refused. Empty arrays pass as 0
        // records.
        if (per_record < 1 || size % per_record != 0 || (records >= 0 && size / per_record != records))
            throw std::invalid_argument(signal_name(s, signals[s]) + ": its samples do not fill the same whole data records as the others");
        records = size / per_record;
        data.push_back(arrays.back().data());
    }
    const std::lock_guard<std::mutex> lock(engine_lock());
    // Opened only after the arrays have been checked, so a mismatch among them throws before the
    // path is touched.
    open_writer writer(path, file_type, static_cast<int>(signals.size()));
    const int h = writer.handle();
    for (size_t s = 0; s < signals.size(); ++s) set_signal(h, s, signals[s]);
    require(edf_set_datarecord_duration_ticks(h, record_ticks), "the data record duration is refused");
    set_identification(h, start, patient);
    if (slot_bytes != 0) {
        require(edf_set_annotation_slot_bytes(h, slot_bytes),
                "an annotation slot of " + std::to_string(slot_bytes) + " bytes does not fit a data record of these signals");
    }
    // Checks the settings together, after each was accepted on its own and before a sample is
    // handed over. It reads the slot size back from the writer, so it has to follow the slot
    // setting above.
    const int setup = edf_check_header_setup(edf_writer_at(h)->signals, static_cast<int>(signals.size()), 1, file_type == 3,
                                             edf_slot_bytes(edf_writer_at(h)));
    if (setup != 0) throw std::invalid_argument(std::string("the file cannot be written: ") + edf_result_text(setup));
    queue_annotations(h, annotations);
    if (records > 0) put_records(h, data, signals, records);
    // Closed here and not left to the destructor, because finishing can fail and its result has to
    // reach the caller.
    const int result = writer.close();
    if (result != 0) throw write_error(std::string("the file could not be finished: ") + edf_result_text(result), result);
}

}  // namespace

void bind_writer(py::module_& module)
{
    module.def("write_file", &write_file, py::arg("path"), py::arg("file_type"), py::arg("record_ticks"),
               py::arg("signals"), py::arg("digital"), py::arg("start"), py::arg("patient"), py::arg("annotations"),
               py::arg("slot_bytes") = 0);
    module.def("is_open", [](const std::string& path) {
        const std::lock_guard<std::mutex> lock(engine_lock());
        return edf_names_open_file(path.c_str());
    }, py::arg("path"));
    module.def("header_value", &edf_value_as_written, py::arg("value"));
    module.attr("annotation_slot_bytes") = edf_annotation_slot_bytes;
    module.attr("annotation_framing_bytes") = edf_annotation_framing_bytes;
    module.def("value_line", [](double physical_min, double physical_max, int32_t digital_min, int32_t digital_max) {
        const double scale = edf_value_scale(physical_min, physical_max, digital_min, digital_max);
        // The offset is worked out from the scale just found, so the two belong together and are
        // returned as a pair, scale first.
        return py::make_tuple(scale, edf_value_offset(physical_max, digital_max, scale));
    });
}
