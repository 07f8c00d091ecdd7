// Writing a whole EDF+ or BDF+ file through the engine's writer, as the Python layer hands it.
#pragma once

#include <pybind11/pybind11.h>

namespace py = pybind11;

// Binds _engine.write_file and the number rules the Python layer converts with.
void bind_writer(py::module_& module);
