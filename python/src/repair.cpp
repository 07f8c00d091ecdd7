/*
 * Runs the repair engine for Python and turns its findings into plain Python objects. Both bound
 * functions do the slow work in an inner block that has given up the GIL and holds the engine
 * lock, and build their results only once that block has ended. A repair comes back as a dict made
 * by report_dict, the advice on a file as a pair.
 */
#include "repair.h"

#include <mutex>
#include <string>

#include "edftool/repair_file.h"
#include "edftool/repair_hint.h"
#include "edftool/tool_error.h"
#include "engine_lock.h"

namespace {

// Texts go to the Python layer as bytes: paths as the file system has them, the rest decoded there.
py::bytes bytes_of(const std::string& text) { return py::bytes(text); }

// A verdict that is neither repaired nor opens comes out as "refused", so a value added to
// repair_verdict would be reported that way until it gets its own case here.
const char* verdict_name(repair_verdict verdict)
{
    return verdict == repair_verdict::repaired ? "repaired" : verdict == repair_verdict::opens ? "opens" : "refused";
}

// The tuple carries no names, so its order is the interface: moving an item changes what a caller
// gets at each index.
py::tuple change_tuple(const repair_change& c)
{
    return py::make_tuple(bytes_of(c.field), c.signal, bytes_of(c.label), c.record, bytes_of(c.before), bytes_of(c.after),
                          bytes_of(c.why));
}

py::dict report_dict(const repair_report& r)
{
    py::list changes, parts;
    for (const repair_change& c : r.changes) changes.append(change_tuple(c));
    for (const repair_part& p : r.parts) parts.append(py::make_tuple(bytes_of(p.path), p.first_record, p.records, p.start_seconds));
    py::dict d;
    d["verdict"] = verdict_name(r.verdict);
    d["input"] = bytes_of(r.input);
    d["dry_run"] = r.dry_run;
    d["reason"] = bytes_of(r.reason);
    d["advice"] = bytes_of(r.advice);
    d["kept_records"] = r.kept_records;
    d["cut_records"] = r.cut_records;
    d["cut_bytes"] = r.cut_bytes;
    d["record_duration"] = r.record_duration;
    d["stop_reason"] = bytes_of(r.stop_reason);
    d["unfinished"] = r.unfinished;
    d["changes"] = changes;
    d["parts"] = parts;
    d["backup"] = bytes_of(r.backup);
    return d;
}

// The repair of `input`; a write that fails raises OSError with its message, nothing of it left behind.
py::dict repair(const std::string& input, const std::string& output, bool force, bool dry_run)
{
    repair_request request;
    request.input = input;
    request.output = output;
    request.force = force;
    request.dry_run = dry_run;
    repair_report report;
    std::string failure;
    {
        const py::gil_scoped_release unlocked;  // the survey reads every data record
        // Taken after the GIL is given up and dropped before the GIL is taken back, as locals are
        // destroyed in reverse, so a thread waiting here does not hold up the interpreter.
        const std::lock_guard<std::mutex> lock(engine_lock());
        try {
            report = repair_file(request);
        } catch (const tool_error& e) {
            // Only the text is kept here: setting a Python exception needs the GIL, which returns
            // at the end of this block.
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        PyErr_SetString(PyExc_OSError, failure.c_str());
        throw py::error_already_set();
    }
    return report_dict(report);
}

py::tuple advice(const std::string& path)
{
    repair_advice found;
    {
        const py::gil_scoped_release unlocked;
        const std::lock_guard<std::mutex> lock(engine_lock());
        found = repair_advice_for(path);
    }
    return py::make_tuple(found.can_mend, bytes_of(found.words));
}

}  // namespace

void bind_repair(py::module_& module)
{
    module.def("repair_file", &repair, py::arg("input"), py::arg("output"), py::arg("force"), py::arg("dry_run"),
               "edftool's repair of a file: a dict of its report (texts as bytes).");
    module.def("repair_advice", &advice, py::arg("path"),
               "What edftool check adds to a refusal: (whether repair can mend the file, the words).");
}
