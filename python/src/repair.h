// edftool's repair for the Python layer: the report of repair_file, and the advice check adds.
#pragma once

#include <pybind11/pybind11.h>

namespace py = pybind11;

// Binds _engine.repair_file and _engine.repair_advice.
void bind_repair(py::module_& module);
