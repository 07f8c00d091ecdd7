// tqedf._engine: the engine's reader, writer and repair for the Python layer (python/tqedf).
#include <pybind11/pybind11.h>

#include "failures.h"
#include "reader.h"
#include "repair.h"
#include "writer.h"

PYBIND11_MODULE(_engine, module)
{
    module.doc() = "The tqedf engine; use the tqedf package, which documents every call.";
    register_failures();
    bind_reader(module);
    bind_writer(module);
    bind_repair(module);
}
