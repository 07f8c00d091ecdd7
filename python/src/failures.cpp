/*
 * Turns the module's three C++ failures into Python exceptions when one leaves a bound call. An
 * exception of another type passes through the translator and goes on to pybind11's other
 * translators.
 */
#include "failures.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

// Raises tqedf._errors.<name>(args...).
template <typename... Args>
void raise(const char* name, Args&&... args)
{
    // PyErr_SetObject takes its own references, so both objects may be released on return.
    py::object type = py::module_::import("tqedf._errors").attr(name);
    py::object instance = type(std::forward<Args>(args)...);
    PyErr_SetObject(type.ptr(), instance.ptr());
}

}  // namespace

void register_failures()
{
    py::register_exception_translator([](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const refused_file_error& e) {
            raise("RefusedFile", e.path, e.what(), e.code);
        } catch (const read_error& e) {
            raise("ReadFailed", e.what());
        } catch (const write_error& e) {
            raise("WriteFailed", e.what(), e.code);
        }
    });
}
