// A file opened for reading through the engine, as the Python layer sees it.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tqedf.h"

namespace py = pybind11;

// One signal's samples read in step with the others: where they start, where they end, and
// where the next one goes (float64 or int32).
struct signal_run {
    int signal;
    int64_t per_record;
    int64_t next;
    int64_t end;
    void* out;
};

class engine_reader {
public:
    // Opens `path` with every annotation; a refused file raises RefusedFile with the reason
    // edftool check gives.
    explicit engine_reader(const std::string& path);
    ~engine_reader();
    engine_reader(const engine_reader&) = delete;
    engine_reader& operator=(const engine_reader&) = delete;

    void close();
    bool closed() const { return handle_ < 0; }
    // The general part of the header, and one dict per ordinary signal.
    py::dict header() const;
    py::list signals() const;
    // Every annotation: onsets in ticks as the file gives them, durations in seconds (NaN for
    // none), texts as str (UTF-8, bad bytes replaced).
    py::tuple annotations() const;
    // Samples first[i] .. first[i] + out[i].size() - 1 of signal signals[i] into out[i], each a
    // contiguous float64 array (int32 with `digital`). The signals advance together, record by
    // record, so that each data record is read once for all of them; nothing outside the
    // samples asked for is read. The GIL is released meanwhile.
    void read(const std::vector<int>& signals, const std::vector<int64_t>& first, const py::list& out, bool digital);

private:
    int checked_handle() const;
    // The runs read() is asked for, each checked against its signal and its array.
    std::vector<signal_run> runs_of(const std::vector<int>& signals, const std::vector<int64_t>& first,
                                    const py::list& out, bool digital) const;

    std::string path_;
    std::unique_ptr<edf_header> header_;
    int handle_ = -1;
};

// Binds engine_reader as _engine.Reader.
void bind_reader(py::module_& module);
